#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Log;

// Ints, floats and strings by key, the user's choices that outlive a run.
// Values are typed: a get of one type on a key that holds another type returns
// the default, and a set replaces both value and type. Floats must be finite
// (a file cannot hold NaN or infinity); a set with one is refused, the key
// keeps what it held and the file store logs an error line. Main thread only.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes pending changes to lasting storage; the runtime calls it at the
  // end of every frame and on exit, so it costs nothing when nothing changed.
  // Returns false when the write failed: the values stay in memory and the
  // next Flush tries again.
  virtual bool Flush() = 0;
};

// The typed entries behind both stores, so the file store and the one the
// tests use cannot disagree about what a get returns.
class PreferenceTable {
 public:
  using Value = std::variant<int, float, std::string>;
  // Sorted, so a written file is the same bytes for the same values.
  using Entries = std::map<std::string, Value, std::less<>>;

  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  bool HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

  // Each returns whether the table changed: setting the value and type a key
  // already holds, or deleting what is not there, is no change. A float
  // compares by its bits, so -0.0 replaces 0.0.
  bool Set(std::string_view key, Value value);
  bool Delete(std::string_view key);
  bool DeleteAll();

  const Entries& All() const { return entries_; }

 private:
  Entries entries_;
};

// Keeps everything in memory; Flush always succeeds. For tests.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Flush() override { return true; }

 private:
  PreferenceTable table_;
};

// The store the game runs on: a JSON object in one file, one member per key
// (ints as integers, floats always with a fraction or exponent and in the
// fewest digits that read back to the same float, strings as UTF-8 strings,
// where invalid bytes are written as U+FFFD).
//
// A save writes a temporary file beside the target, syncs it and renames it
// over the target, so a crash or power cut leaves the old file or the new
// one, never a mix. A file that cannot be used is never overwritten or
// deleted: it is renamed aside ("<name>.bad-<UTC time>") with an error line
// and the store starts from defaults.
class FilePreferenceStore final : public PreferenceStore {
 public:
  // Loads the file when there is one. `log` is borrowed and must outlive the
  // store, whose destructor still saves and may report.
  FilePreferenceStore(std::filesystem::path file, Log& log);
  // Saves what is pending; a failure is reported to the log and lost.
  ~FilePreferenceStore() override;
  FilePreferenceStore(const FilePreferenceStore&) = delete;
  FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

  // DefaultConfigDirectory() / "preferences.json".
  static std::filesystem::path DefaultPath();
  const std::filesystem::path& Path() const { return path_; }

  int GetInt(std::string_view key, int defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Flush() override;

 private:
  void Load();
  void RemoveStaleTemporaryFiles() const;
  // Renames the unusable file aside and says how it went, for the error line.
  void SetAsideAndReport(std::string_view problem, bool corrupt);
  // Empty on success, else why the save failed.
  std::string WriteFile();

  std::filesystem::path path_;
  // Borrowed; see the constructor.
  Log& log_;
  PreferenceTable table_;
  // Something changed since the file last matched the table.
  bool dirty_ = false;
  // An unusable file could not be renamed aside at load; saving over it would
  // destroy it, so every save first tries the rename again.
  bool unusableFileInTheWay_ = false;
  // The save failure reported last: a failure that repeats every frame is
  // reported once, and again only after a success or a different failure.
  std::string lastSaveError_;
};

// The game's store: the file given with `--prefs PATH`, else
// FilePreferenceStore::DefaultPath(). `log` must outlive the store.
std::unique_ptr<PreferenceStore> OpenPreferenceStore(std::optional<std::filesystem::path> overridePath, Log& log);

}  // namespace engine
