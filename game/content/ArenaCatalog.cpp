/*
 * Keeps parsed arenas in one vector, each with the path, time and size of its file. Loading and
 * adding go through ReadArenaFile and a map id check before anything is stored, so a rejected file
 * leaves the entries untouched. Refresh compares the stored stamp with the disk and parses again
 * only on a difference. Lookups return pointers into the vector, which adding an arena may
 * invalidate.
 */
#include "game/content/ArenaCatalog.h"

#include <algorithm>

#include "engine/Paths.h"

namespace game::content {

namespace {

namespace fs = std::filesystem;

struct FileStamp {
  fs::file_time_type modified{};
  uintmax_t bytes = 0;
  bool ok = false;
};

// The error_code overloads turn a missing file into ok = false instead of an exception; ok becomes
// true only after both time and size were read.
FileStamp StampOf(const fs::path& path) {
  std::error_code error;
  FileStamp stamp;
  stamp.modified = fs::last_write_time(path, error);
  if (error) return stamp;
  stamp.bytes = fs::file_size(path, error);
  stamp.ok = !error;
  return stamp;
}

std::string MapIdClash(const fs::path& file, int mapId, const fs::path& holder) {
  return file.string() + ": mapId: " + std::to_string(mapId) + " belongs to " + holder.string() +
         " already; every arena needs a map id of its own";
}

}  // namespace

ArenaCatalog::Entry* ArenaCatalog::FindEntry(std::string_view name) {
  for (Entry& e : entries_) {
    if (e.data.name == name) return &e;
  }
  return nullptr;
}

const ArenaCatalog::Entry* ArenaCatalog::FindEntry(std::string_view name) const {
  for (const Entry& e : entries_) {
    if (e.data.name == name) return &e;
  }
  return nullptr;
}

// Skipping the same name lets an arena keep its own id when read again: if "a" holds 3, asking for
// (3, "a") gives nullptr, while (3, "b") gives the entry of "a".
const ArenaCatalog::Entry* ArenaCatalog::HolderOfMapId(int mapId, std::string_view name) const {
  for (const Entry& e : entries_) {
    if (e.data.mapId == mapId && e.data.name != name) return &e;
  }
  return nullptr;
}

void ArenaCatalog::LoadFolder(const fs::path& folder, std::vector<std::string>& errors) {
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".json" && it->is_regular_file(error)) files.push_back(it->path());
  }
  if (error) {
    errors.push_back(folder.string() + ": cannot list the arena folder (" + error.message() + ")");
    return;
  }
  // Directory order is unspecified; sorting makes the same file win a map id clash on every
  // machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) AddFile(file, errors);
}

bool ArenaCatalog::AddFile(const fs::path& file, std::vector<std::string>& errors, std::string* name) {
  // Stamped before reading: an edit that lands in between leaves an older stamp here, so the next
  // Refresh notices it.
  const FileStamp stamp = StampOf(file);
  ArenaParseResult read = ReadArenaFile(file);
  if (!read.arena) {
    errors.insert(errors.end(), read.errors.begin(), read.errors.end());
    return false;
  }
  if (const Entry* holder = HolderOfMapId(read.arena->mapId, read.arena->name)) {
    errors.push_back(MapIdClash(file, read.arena->mapId, holder->path));
    return false;
  }
  if (name) *name = read.arena->name;
  Entry entry{std::move(*read.arena), file, stamp.modified, stamp.bytes};
  if (Entry* same = FindEntry(entry.data.name)) {
    *same = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
  return true;
}

std::vector<std::string> ArenaCatalog::Names() const {
  // Sorts pointers, so no arena data is copied and entries_ keeps its order.
  std::vector<const Entry*> byId;
  for (const Entry& e : entries_) byId.push_back(&e);
  std::sort(byId.begin(), byId.end(), [](const Entry* a, const Entry* b) { return a->data.mapId < b->data.mapId; });
  std::vector<std::string> names;
  for (const Entry* e : byId) names.push_back(e->data.name);
  return names;
}

const ArenaData* ArenaCatalog::Find(std::string_view name) const {
  const Entry* e = FindEntry(name);
  return e ? &e->data : nullptr;
}

const fs::path* ArenaCatalog::FileOf(std::string_view name) const {
  const Entry* e = FindEntry(name);
  return e ? &e->path : nullptr;
}

// A known name always gets data: each failure adds its errors and returns the arena held before.
// reloaded turns true only when new data has replaced the old.
const ArenaData* ArenaCatalog::Refresh(std::string_view name, std::vector<std::string>& errors, bool* reloaded) {
  if (reloaded) *reloaded = false;
  Entry* entry = FindEntry(name);
  if (!entry) return nullptr;
  const FileStamp stamp = StampOf(entry->path);
  if (!stamp.ok) {
    errors.push_back(entry->path.string() + ": cannot be read any more; playing the arena as it was read before");
    return &entry->data;
  }
  // The size also catches an edit too quick to change the file time.
  if (stamp.modified == entry->modified && stamp.bytes == entry->bytes) return &entry->data;
  // Taken as seen now, so a broken edit is reported once, not every match.
  entry->modified = stamp.modified;
  entry->bytes = stamp.bytes;
  ArenaParseResult read = ReadArenaFile(entry->path);
  if (!read.arena) {
    errors.insert(errors.end(), read.errors.begin(), read.errors.end());
    errors.push_back(entry->path.string() + ": playing the arena as it was read before");
    return &entry->data;
  }
  if (const Entry* holder = HolderOfMapId(read.arena->mapId, entry->data.name)) {
    errors.push_back(MapIdClash(entry->path, read.arena->mapId, holder->path));
    errors.push_back(entry->path.string() + ": playing the arena as it was read before");
    return &entry->data;
  }
  // The name comes from the file's stem, so it stays the same and lookups by name still find this
  // entry.
  entry->data = std::move(*read.arena);
  if (reloaded) *reloaded = true;
  return &entry->data;
}

std::vector<fs::path> ArenaFolderCandidates() {
  std::vector<fs::path> out;
  for (const fs::path& assets : engine::AssetDirectoryCandidates()) out.push_back(assets / "arenas");
  return out;
}

std::optional<fs::path> FindArenaFolder() {
  for (const fs::path& candidate : ArenaFolderCandidates()) {
    std::error_code error;
    // A candidate that cannot be queried counts as absent, and the search moves on.
    if (fs::is_directory(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::shared_ptr<ArenaCatalog> LoadArenaCatalog(std::vector<std::string>& errors) {
  auto catalog = std::make_shared<ArenaCatalog>();
  const auto folder = FindArenaFolder();
  if (!folder) {
    std::string tried;
    for (const fs::path& candidate : ArenaFolderCandidates()) tried += (tried.empty() ? "" : ", ") + candidate.string();
    errors.push_back("no arena folder found (looked in " + tried + ")");
    return catalog;
  }
  catalog->LoadFolder(*folder, errors);
  return catalog;
}

bool LooksLikeArenaPath(std::string_view text) {
  // The size test keeps a bare ".json", which is 5 characters, from counting as a path.
  return text.find('/') != std::string_view::npos || (text.size() > 5 && text.ends_with(".json"));
}

}  // namespace game::content
