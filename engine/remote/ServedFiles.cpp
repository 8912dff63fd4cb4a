/*
 * Loads a list of files into memory and finds them by exact name. Load passes each readable file
 * to Add, which keeps names unique by replacing an older entry, so Find can stop at its first
 * match.
 */
#include "engine/remote/ServedFiles.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace engine::remote {

namespace {
constexpr std::string_view kPageName = "index.html";
// The page's files are a few kilobytes; anything much larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
}  // namespace

void ServedFiles::Add(ServedFile file) {
  for (ServedFile& f : files_) {
    if (f.name == file.name) {
      f = std::move(file);
      return;
    }
  }
  files_.push_back(std::move(file));
}

const ServedFile* ServedFiles::Find(std::string_view name) const {
  if (name.empty()) name = kPageName;
  for (const ServedFile& f : files_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

ServedFiles ServedFiles::Load(const std::filesystem::path& folder, const std::vector<Listed>& list, Log& log) {
  ServedFiles table;
  for (const Listed& entry : list) {
    const std::filesystem::path path = folder / entry.name;
    std::error_code error;
    // With an error code given, a missing file is reported through it instead of by an exception.
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in || bytes > kMaxFileBytes) {
      log.Error("phones: the page file " + path.string() + " cannot be read; phones get no " + entry.name);
      continue;
    }
    std::ostringstream body;
    // An empty file sets the stream's fail bit here, but str() still gives an empty body.
    body << in.rdbuf();
    table.Add({entry.name, entry.contentType, body.str()});
  }
  return table;
}

}  // namespace engine::remote
