#include "engine/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace engine {
namespace {

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_ = nullptr;
  std::optional<std::string> old_;
};

struct PathCase {
  const char* xdgValue = nullptr;
  const char* home = nullptr;
  const char* expectedData = nullptr;
  const char* expectedConfig = nullptr;
};

TEST(Paths, FollowTheBaseDirectoryVariablesElseHome) {
  const PathCase cases[] = {
      {"/xdg", "/home/ana", "/xdg/gravitag", "/xdg/gravitag"},
      {nullptr, "/home/ana", "/home/ana/.local/share/gravitag", "/home/ana/.config/gravitag"},
      {"", "/home/ana", "/home/ana/.local/share/gravitag", "/home/ana/.config/gravitag"},
      // A relative value is ignored, as the base directory standard asks.
      {"relative/dir", "/home/ana", "/home/ana/.local/share/gravitag", "/home/ana/.config/gravitag"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.xdgValue == nullptr ? "(unset)" : c.xdgValue);
    const ScopedEnvironment home("HOME", c.home);
    const ScopedEnvironment data("XDG_DATA_HOME", c.xdgValue);
    const ScopedEnvironment config("XDG_CONFIG_HOME", c.xdgValue);
    EXPECT_EQ(DefaultDataDirectory(), c.expectedData);
    EXPECT_EQ(DefaultConfigDirectory(), c.expectedConfig);
  }
}

}  // namespace
}  // namespace engine
