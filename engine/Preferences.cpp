#include "engine/Preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FileWrite.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {

namespace {

// Far beyond what the game writes; a bigger file is not ours and is set aside
// rather than read into memory.
constexpr size_t kMaxFileBytes = 16u << 20;
// The smallest double that no longer rounds to a finite float.
constexpr double kFloatOverflowDouble = 0x1.ffffffp127;

bool SameValue(const PreferenceTable::Value& a, const PreferenceTable::Value& b) {
  if (a.index() != b.index()) {
    return false;
  }
  if (const float* af = std::get_if<float>(&a)) {
    const float bf = std::get<float>(b);
    return std::memcmp(af, &bf, sizeof bf) == 0;
  }
  return a == b;
}


std::string ErrnoText(int error) { return std::strerror(error); }


// The double whose JSON text reads back to exactly `value`. The fewest digits
// that identify the float keep the file readable ("0.1", not
// "0.10000000149011612"), but read as a double and then narrowed they can land
// on the neighbouring float (7.038531e-26 does), because JSON readers go
// through double. Then the float's exact double is written instead.
double JsonNumberForFloat(float value) {
  char digits[32];
  const auto printed = std::to_chars(digits, digits + sizeof digits, value);
  double shortest = 0.0;
  std::from_chars(digits, printed.ptr, shortest);
  const float back = static_cast<float>(shortest);
  if (std::memcmp(&back, &value, sizeof value) == 0) {
    return shortest;
  }
  return static_cast<double>(value);
}

std::string Serialize(const PreferenceTable::Entries& entries) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : entries) {
    if (const int* i = std::get_if<int>(&value)) {
      document[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      document[key] = JsonNumberForFloat(*f);
    } else {
      document[key] = std::get<std::string>(value);
    }
  }
  // Replacing invalid UTF-8 rather than throwing: a string from the network
  // must not make the whole file unsavable.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return stamp;
}

// Renames `file` to "<file>.bad-<UTC time>", adding -1, -2 ... so an earlier
// bad file is never replaced. Returns the new path, or empty with `reason`.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& reason) {
  const std::string base = file.string() + ".bad-" + UtcStamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      return candidate;
    }
    if (errno == EEXIST) {
      continue;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      // The file system cannot refuse to replace; look first, then rename.
      std::error_code ec;
      if (std::filesystem::exists(candidate, ec) || ec) {
        continue;
      }
      if (std::rename(file.c_str(), candidate.c_str()) == 0) {
        return candidate;
      }
    }
    reason = ErrnoText(errno);
    return {};
  }
  reason = "too many earlier bad files beside it";
  return {};
}

std::string WithoutExceptionId(const char* what) {
  // nlohmann prefixes "[json.exception.parse_error.101] ", which helps nobody
  // reading the game's log.
  std::string_view text = what;
  if (!text.empty() && text.front() == '[') {
    const size_t end = text.find("] ");
    if (end != std::string_view::npos) {
      text.remove_prefix(end + 2);
    }
  }
  return std::string(text);
}

enum class Kind { Kept, Dropped, Corrupt };

// Sorts one member of the file: a scalar we store is kept, a scalar we do not
// (true, null, a number out of range) is dropped alone, and a nested object
// or array means the file is not one the game wrote, so it is set aside whole.
Kind ReadValue(const nlohmann::json& json, PreferenceTable::Value& out) {
  switch (json.type()) {
    case nlohmann::json::value_t::string:
      out = json.get<std::string>();
      return Kind::Kept;
    case nlohmann::json::value_t::number_integer: {
      const auto number = json.get<int64_t>();
      if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return Kind::Dropped;
      }
      out = static_cast<int>(number);
      return Kind::Kept;
    }
    case nlohmann::json::value_t::number_unsigned: {
      const auto number = json.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        return Kind::Dropped;
      }
      out = static_cast<int>(number);
      return Kind::Kept;
    }
    case nlohmann::json::value_t::number_float: {
      const auto number = json.get<double>();
      if (!(std::fabs(number) < kFloatOverflowDouble)) {
        return Kind::Dropped;
      }
      out = static_cast<float>(number);
      return Kind::Kept;
    }
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
      return Kind::Corrupt;
    default:
      return Kind::Dropped;
  }
}

}  // namespace

int PreferenceTable::GetInt(std::string_view key, int defaultValue) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    return defaultValue;
  }
  const int* value = std::get_if<int>(&found->second);
  return value != nullptr ? *value : defaultValue;
}

float PreferenceTable::GetFloat(std::string_view key, float defaultValue) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    return defaultValue;
  }
  const float* value = std::get_if<float>(&found->second);
  return value != nullptr ? *value : defaultValue;
}

std::string PreferenceTable::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    return std::string(defaultValue);
  }
  const std::string* value = std::get_if<std::string>(&found->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

bool PreferenceTable::Set(std::string_view key, Value value) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    entries_.emplace(std::string(key), std::move(value));
    return true;
  }
  if (SameValue(found->second, value)) {
    return false;
  }
  found->second = std::move(value);
  return true;
}

bool PreferenceTable::Delete(std::string_view key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    return false;
  }
  entries_.erase(found);
  return true;
}

bool PreferenceTable::DeleteAll() {
  const bool hadEntries = !entries_.empty();
  entries_.clear();
  return hadEntries;
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  return table_.GetInt(key, defaultValue);
}
float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return table_.GetFloat(key, defaultValue);
}
std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return table_.GetString(key, defaultValue);
}
void MemoryPreferenceStore::SetInt(std::string_view key, int value) { table_.Set(key, value); }
void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isfinite(value)) {
    table_.Set(key, value);
  }
}
void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  table_.Set(key, std::string(value));
}
bool MemoryPreferenceStore::HasKey(std::string_view key) const { return table_.HasKey(key); }
void MemoryPreferenceStore::DeleteKey(std::string_view key) { table_.Delete(key); }
void MemoryPreferenceStore::DeleteAll() { table_.DeleteAll(); }

FilePreferenceStore::FilePreferenceStore(std::filesystem::path file, Log& log) : path_(std::move(file)), log_(log) {
  RemoveStaleTemporaryFiles();
  Load();
}

FilePreferenceStore::~FilePreferenceStore() { Flush(); }

std::filesystem::path FilePreferenceStore::DefaultPath() { return DefaultConfigDirectory() / "preferences.json"; }

int FilePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  return table_.GetInt(key, defaultValue);
}
float FilePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return table_.GetFloat(key, defaultValue);
}
std::string FilePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return table_.GetString(key, defaultValue);
}
void FilePreferenceStore::SetInt(std::string_view key, int value) { dirty_ |= table_.Set(key, value); }
void FilePreferenceStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    log_.Error("dropping preference " + std::string(key) + ": unsupported value");
    return;
  }
  dirty_ |= table_.Set(key, value);
}
void FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
  dirty_ |= table_.Set(key, std::string(value));
}
bool FilePreferenceStore::HasKey(std::string_view key) const { return table_.HasKey(key); }
void FilePreferenceStore::DeleteKey(std::string_view key) { dirty_ |= table_.Delete(key); }
void FilePreferenceStore::DeleteAll() { dirty_ |= table_.DeleteAll(); }

void FilePreferenceStore::RemoveStaleTemporaryFiles() const {
  // A writer killed between creating its temporary file and the rename leaves
  // it behind; it is never read, only removed once its writer is gone.
  const std::filesystem::path directory = path_.has_parent_path() ? path_.parent_path() : ".";
  const std::string prefix = path_.filename().string() + ".tmp-";
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) {
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
      continue;
    }
    const std::string_view pidText = name.substr(prefix.size());
    pid_t writer = 0;
    const auto parsed = std::from_chars(pidText.data(), pidText.data() + pidText.size(), writer);
    if (parsed.ec != std::errc() || parsed.ptr != pidText.data() + pidText.size() || writer <= 0) {
      continue;
    }
    if (writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH) {
      ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

void FilePreferenceStore::SetAsideAndReport(std::string_view problem, bool corrupt) {
  std::string moveFailure;
  const std::filesystem::path movedTo = MoveAside(path_, moveFailure);
  const std::string path = path_.string();
  if (movedTo.empty()) {
    unusableFileInTheWay_ = true;
    log_.Error("could not read preferences file " + path + ": " + (corrupt ? "corrupt (" : "") +
               std::string(problem) + (corrupt ? ")" : "") + ", and it could not be moved aside (" + moveFailure +
               "); starting from defaults");
  } else if (corrupt) {
    log_.Error("preferences file " + path + " is corrupt (" + std::string(problem) + "); moved it to " +
               movedTo.string() + " and starting from defaults");
  } else {
    log_.Error("could not read preferences file " + path + ": " + std::string(problem) + " (moved it to " +
               movedTo.string() + "); starting from defaults");
  }
}

void FilePreferenceStore::Load() {
  const std::string path = path_.string();
  // Non-blocking so that a FIFO at the path cannot hang the game's start.
  FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0) {
    const int error = errno;
    // First start, or a file where a directory of the path should be: either
    // way nothing was saved, and the first save reports what is in its way.
    if (error == ENOENT || error == ENOTDIR) {
      return;
    }
    struct stat status {};
    if (::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      SetAsideAndReport(ErrnoText(error), false);
    } else {
      log_.Error("could not read preferences file " + path + ": " + ErrnoText(error) + "; starting from defaults");
    }
    return;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    SetAsideAndReport(ErrnoText(errno), false);
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    // Not ours to move: a save fails on a directory and replaces a FIFO or
    // socket, neither of which holds anything.
    log_.Error("could not read preferences file " + path + ": " +
               (S_ISDIR(status.st_mode) ? "it is a directory" : "not a regular file") + "; starting from defaults");
    return;
  }

  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      SetAsideAndReport(ErrnoText(errno), false);
      return;
    }
    if (got == 0) {
      break;
    }
    if (bytes.size() + static_cast<size_t>(got) > kMaxFileBytes) {
      SetAsideAndReport("larger than " + std::to_string(kMaxFileBytes) + " bytes", true);
      return;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  file.Close();

  nlohmann::json document;
  try {
    document = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::exception& error) {
    SetAsideAndReport(WithoutExceptionId(error.what()), true);
    return;
  }
  if (!document.is_object()) {
    SetAsideAndReport(std::string("expected an object, found ") + document.type_name(), true);
    return;
  }

  PreferenceTable loaded;
  std::vector<std::string> dropped;
  for (const auto& [key, json] : document.items()) {
    PreferenceTable::Value value;
    switch (ReadValue(json, value)) {
      case Kind::Kept:
        loaded.Set(key, std::move(value));
        break;
      case Kind::Dropped:
        dropped.push_back(key);
        break;
      case Kind::Corrupt:
        SetAsideAndReport("the value of " + key + " is an " + json.type_name(), true);
        return;
    }
  }
  table_ = std::move(loaded);
  // Reported after the whole file proved usable, so a file set aside does not
  // also report the entries it happened to contain.
  for (const std::string& key : dropped) {
    log_.Error("dropping preference " + key + ": unsupported value");
  }
}

bool FilePreferenceStore::Flush() {
  if (!dirty_) {
    return true;
  }
  const std::string failure = WriteFile();
  if (failure.empty()) {
    dirty_ = false;
    lastSaveError_.clear();
    return true;
  }
  if (failure != lastSaveError_) {
    log_.Error("could not save preferences to " + path_.string() + ": " + failure);
    lastSaveError_ = failure;
  }
  return false;
}

std::string FilePreferenceStore::WriteFile() {
  if (unusableFileInTheWay_) {
    std::string moveFailure;
    const std::filesystem::path movedTo = MoveAside(path_, moveFailure);
    if (!movedTo.empty()) {
      log_.Info("moved the unreadable preferences file " + path_.string() + " to " + movedTo.string());
    } else {
      struct stat status {};
      if (::lstat(path_.c_str(), &status) == 0 || errno != ENOENT) {
        return "the unreadable file there could not be moved aside (" + moveFailure + ")";
      }
    }
    unusableFileInTheWay_ = false;
  }

  const std::filesystem::path directory = path_.has_parent_path() ? path_.parent_path() : ".";
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    return "creating " + directory.string() + ": " + ec.message();
  }

  const std::string contents = Serialize(table_.All());
  // Named by process so two game instances never write into the same
  // temporary file; the leftovers of a killed writer are removed at load.
  const std::filesystem::path temporary =
      directory / (path_.filename().string() + ".tmp-" + std::to_string(::getpid()));
  FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (out.Get() < 0) {
    const int error = errno;
    return "creating " + temporary.string() + ": " + ErrnoText(error);
  }
  const auto abandon = [&](std::string_view step) {
    const int error = errno;
    const std::string reason = std::string(step) + " " + temporary.string() + ": " + ErrnoText(error);
    ::unlink(temporary.c_str());
    return reason;
  };
  // The data must be on disk before the rename makes it the file, or a power
  // cut could leave a renamed but empty file.
  if (!WriteAll(out.Get(), contents)) {
    return abandon("writing");
  }
  if (::fsync(out.Get()) != 0) {
    return abandon("syncing");
  }
  if (!out.Close()) {
    return abandon("closing");
  }
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    const std::string reason = "replacing " + path_.string() + ": " + ErrnoText(error);
    ::unlink(temporary.c_str());
    return reason;
  }
  // Makes the rename itself lasting. Best effort: the new file is already in
  // place, and some file systems cannot sync a directory.
  FileDescriptor directoryHandle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directoryHandle.Get() >= 0) {
    ::fsync(directoryHandle.Get());
  }
  return {};
}

std::unique_ptr<PreferenceStore> OpenPreferenceStore(std::optional<std::filesystem::path> overridePath, Log& log) {
  return std::make_unique<FilePreferenceStore>(overridePath ? std::move(*overridePath)
                                                            : FilePreferenceStore::DefaultPath(),
                                               log);
}

}  // namespace engine
