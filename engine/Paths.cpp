#include "engine/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {

namespace {

// The base directory standard asks to ignore relative values, so a stray
// "XDG_CONFIG_HOME=foo" cannot scatter files relative to wherever the game
// was started.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') {
    return {};
  }
  return value;
}

std::filesystem::path HomeDirectory() {
  std::filesystem::path home = AbsoluteFromEnvironment("HOME");
  if (!home.empty()) {
    return home;
  }
  // Services started without a login environment have no HOME; the password
  // database still knows the account's home.
  long bufferBytes = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferBytes <= 0) {
    bufferBytes = 16384;
  }
  std::vector<char> buffer(static_cast<size_t>(bufferBytes));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  // Nothing better is known: fall back to the working directory rather than
  // to the file system root.
  return ".";
}

std::filesystem::path XdgDirectory(const char* variable, const char* homeRelative) {
  std::filesystem::path base = AbsoluteFromEnvironment(variable);
  if (base.empty()) {
    base = HomeDirectory() / homeRelative;
  }
  return base / "gravitag";
}

}  // namespace

std::vector<std::filesystem::path> AssetDirectoryCandidates() {
  std::vector<std::filesystem::path> out;
  std::filesystem::path fromEnvironment = AbsoluteFromEnvironment("GRAVITAG_ASSETS");
  if (!fromEnvironment.empty()) out.push_back(std::move(fromEnvironment));
  const std::filesystem::path programFolder = ExecutableDirectory();
  if (!programFolder.empty()) {
    out.push_back(programFolder / "assets");
    out.push_back(programFolder.parent_path() / "share" / "gravitag" / "assets");
  }
  out.emplace_back(GRAVITAG_SOURCE_ASSETS);
  return out;
}

std::optional<std::filesystem::path> FindAsset(const std::filesystem::path& relative) {
  for (const std::filesystem::path& candidate : AssetDirectoryCandidates()) {
    std::error_code error;
    std::filesystem::path path = candidate / relative;
    if (std::filesystem::exists(path, error)) return path;
  }
  return std::nullopt;
}

std::filesystem::path AssetDirectory() {
  for (const std::filesystem::path& candidate : AssetDirectoryCandidates()) {
    std::error_code error;
    if (std::filesystem::is_directory(candidate, error)) return candidate;
  }
  return GRAVITAG_SOURCE_ASSETS;
}

std::filesystem::path DefaultDataDirectory() { return XdgDirectory("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path DefaultConfigDirectory() { return XdgDirectory("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return program.parent_path();
}

}  // namespace engine
