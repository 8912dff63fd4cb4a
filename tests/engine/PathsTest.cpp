/*
 * Checks where the engine looks for its data, configuration and assets, by changing environment
 * variables and asking for the paths again. ScopedEnvironment objects undo their changes in
 * reverse order, so one variable can be overridden twice within a test. The asset tests follow the
 * ordered candidate list: AssetDirectory takes the first folder that exists, while FindAsset
 * searches the list for each name separately.
 */
#include "engine/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // Copied, because the text getenv points to may change once the variable is set again.
      old_ = old;
    }
    // Null means the variable is to be absent, which differs from setting it to an empty string.
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    // An empty optional means the variable did not exist before, so it is removed instead of being
    // set to nothing.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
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
    // A null value cannot be printed as a string, so the unset case gets a label.
    SCOPED_TRACE(c.xdgValue == nullptr ? "(unset)" : c.xdgValue);
    // These three are undone at the end of each pass, so no case sees the values of the one
    // before.
    const ScopedEnvironment home("HOME", c.home);
    const ScopedEnvironment data("XDG_DATA_HOME", c.xdgValue);
    const ScopedEnvironment config("XDG_CONFIG_HOME", c.xdgValue);
    EXPECT_EQ(DefaultDataDirectory(), c.expectedData);
    EXPECT_EQ(DefaultConfigDirectory(), c.expectedConfig);
  }
}

// A folder of its own under the system's temporary folder, removed after.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test programs running at the same time out of each other's folder.
    path_ = std::filesystem::temp_directory_path() / ("gravitag-paths-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(Paths, AssetsAreLookedForFromTheVariableThenBesideTheProgramThenInstalledThenInTheSourceTree) {
  // Cleared first, so a value from the developer's own shell cannot add a fourth candidate.
  const ScopedEnvironment unset("GRAVITAG_ASSETS", nullptr);
  const std::vector<std::filesystem::path> plain = AssetDirectoryCandidates();
  const std::filesystem::path program = ExecutableDirectory();
  ASSERT_FALSE(program.empty());
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0], program / "assets");
  // For a program in /usr/bin this is /usr/share/gravitag/assets.
  EXPECT_EQ(plain[1], program.parent_path() / "share" / "gravitag" / "assets");
  EXPECT_TRUE(std::filesystem::is_directory(plain[2] / "arenas")) << "the source tree's assets: " << plain[2];
  // Nothing is installed beside the test programs: the source tree serves.
  EXPECT_EQ(AssetDirectory(), plain[2]);
  EXPECT_EQ(FindAsset("arenas"), plain[2] / "arenas");
  EXPECT_FALSE(FindAsset("no-such-folder").has_value());

  // Overrides the same variable a second time. It is destroyed before the object above, which then
  // restores the value from before the test.
  const ScopedEnvironment relative("GRAVITAG_ASSETS", "relative/assets");
  EXPECT_EQ(AssetDirectoryCandidates(), plain) << "a relative value is ignored";
}

TEST(Paths, AnAssetFolderFromTheVariableComesFirstForWhatItHoldsAndTheRestIsFoundFurtherOn) {
  const TempFolder folder;
  std::filesystem::create_directories(folder.path() / "arenas");
  std::ofstream(folder.path() / "arenas" / "yard.json") << "{}";
  const ScopedEnvironment set("GRAVITAG_ASSETS", folder.path().c_str());
  EXPECT_EQ(AssetDirectoryCandidates().front(), folder.path());
  EXPECT_EQ(AssetDirectory(), folder.path());
  EXPECT_EQ(FindAsset("arenas/yard.json"), folder.path() / "arenas" / "yard.json");
  // The folder holds no sounds: those come from the next folder that has them.
  const std::optional<std::filesystem::path> audio = FindAsset("audio");
  ASSERT_TRUE(audio.has_value());
  // The last candidate is the source tree, so the search went on past a first folder that exists
  // but lacks this name.
  EXPECT_EQ(*audio, AssetDirectoryCandidates().back() / "audio");

  // Replaces the value while the earlier override is still alive. The folder is never created, so
  // AssetDirectory has to fall through to another candidate.
  const ScopedEnvironment missing("GRAVITAG_ASSETS", (folder.path() / "gone").c_str());
  EXPECT_NE(AssetDirectory(), folder.path() / "gone") << "a folder that does not exist is passed over";
}

}  // namespace
}  // namespace engine
