#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/ArenaFile.h"

namespace game::content {

// The arenas the game can play, each from its file, with a stable map id.
// Broken files and map ids that clash are reported and left out; the others
// play. When a level loads it asks for its arena again, and a file changed
// on disk since it was read is read anew (a broken new version keeps the
// last good one and says why), so an author sees an edit at the next match.
class ArenaCatalog {
 public:
  // Every "*.json" of the folder, in file-name order; a later file whose map
  // id is taken is left out. Errors get one line each.
  void LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);
  // One more file, which takes the place of an arena of the same name. False,
  // with errors, when it is broken or its map id belongs to another arena.
  // `name` receives the arena's name.
  bool AddFile(const std::filesystem::path& file, std::vector<std::string>& errors, std::string* name = nullptr);

  bool Empty() const { return entries_.empty(); }
  // The names, by map id.
  std::vector<std::string> Names() const;
  // The arena as last read, or nullptr; valid until the catalog changes.
  const ArenaData* Find(std::string_view name) const;
  const std::filesystem::path* FileOf(std::string_view name) const;
  // The arena for a new match: its file is read again first when its time or
  // size changed. nullptr for an unknown name; valid until the catalog changes.
  const ArenaData* Refresh(std::string_view name, std::vector<std::string>& errors, bool* reloaded = nullptr);

 private:
  struct Entry {
    ArenaData data;
    std::filesystem::path path;
    std::filesystem::file_time_type modified{};
    uintmax_t bytes = 0;
  };
  Entry* FindEntry(std::string_view name);
  const Entry* FindEntry(std::string_view name) const;
  // The arena other than `name` that has the map id, or nullptr.
  const Entry* HolderOfMapId(int mapId, std::string_view name) const;

  std::vector<Entry> entries_;
};

// Where arena files are looked for, in order: the "arenas" folder of each of
// the game's asset folders (engine::AssetDirectoryCandidates).
std::vector<std::filesystem::path> ArenaFolderCandidates();
// The first candidate that exists.
std::optional<std::filesystem::path> FindArenaFolder();

// The arenas of the first folder found. Errors for broken files, or one line
// when no folder exists; the catalog may then be empty.
std::shared_ptr<ArenaCatalog> LoadArenaCatalog(std::vector<std::string>& errors);

// "all", a name or a path: a path is anything with a '/' or ending in ".json".
bool LooksLikeArenaPath(std::string_view text);

}  // namespace game::content
