#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDirectory.h"

namespace testing_support {

// A program that stands in for the desktop's URL handler: it writes the
// arguments it was given, each followed by a NUL byte, to a file beside it,
// and exits with the given code. The game hands it URLs the way it hands
// them to xdg-open.
class UrlHandlerStandIn {
 public:
  explicit UrlHandlerStandIn(const TempDirectory& directory, int exitCode = 0)
      : program_(directory / "url-handler"), record_(directory / "arguments") {
    WriteBytes(program_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" + record_.string() + "'\nexit " +
                             std::to_string(exitCode) + "\n");
    ::chmod(program_.c_str(), 0755);
  }

  const std::filesystem::path& Program() const { return program_; }
  // Every argument of every run so far, in order.
  std::vector<std::string> Arguments() const {
    std::vector<std::string> out;
    const std::string bytes = ReadBytes(record_);
    size_t at = 0;
    for (size_t nul; (nul = bytes.find('\0', at)) != std::string::npos; at = nul + 1) out.push_back(bytes.substr(at, nul - at));
    return out;
  }

 private:
  std::filesystem::path program_;
  std::filesystem::path record_;
};

}  // namespace testing_support
