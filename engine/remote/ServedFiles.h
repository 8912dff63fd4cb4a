#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Log;
}

namespace engine::remote {

// The whole of what the phones' web server can send: a fixed table of named
// files held in memory. A request is matched against the names as a plain
// string and nothing else; no part of it is ever turned into a path, so no
// other file can be reached whatever the request says.
struct ServedFile {
  std::string name;         // as it appears after the join code: "index.html"
  std::string contentType;  // "text/html; charset=utf-8"
  std::string body;
};

class ServedFiles {
 public:
  void Add(ServedFile file);
  // The file of that exact name; "" is the page itself ("index.html").
  // nullptr for every other name. Valid while the table is.
  const ServedFile* Find(std::string_view name) const;
  size_t Count() const { return files_.size(); }

  // Reads the listed files (names with no folder part) from one folder,
  // once; a file that cannot be read is left out with an error line.
  struct Listed {
    const char* name;
    const char* contentType;
  };
  static ServedFiles Load(const std::filesystem::path& folder, const std::vector<Listed>& list, Log& log);

 private:
  std::vector<ServedFile> files_;
};

}  // namespace engine::remote
