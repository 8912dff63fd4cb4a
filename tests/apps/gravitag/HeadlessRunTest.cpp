// The game as a player starts it, without a window: an autoplayed match
// leaves its analytics lines in the user's data folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "services/analytics/AnalyticsFile.h"
#include "tests/support/TempDirectory.h"

extern char** environ;

namespace {

using services::AnalyticsRecord;
using services::AnalyticsValues;

// Runs the game with its folders in `home` and returns its exit status.
int RunGame(const testing_support::TempDirectory& home, std::vector<std::string> arguments) {
  // The child gets a copy of this process's environment without the two XDG folders, which are
  // then added once each. Had the old entries stayed, the list would hold two values for one name
  // and the game might use the user's real folders.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0) environment.push_back(entry);
  }
  environment.push_back("XDG_DATA_HOME=" + (home / "data").string());
  environment.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  // The program goes in before any pointer is taken: inserting moves the strings, and argv below
  // points into them. From there until posix_spawn returns, neither arguments nor environment may
  // change.
  arguments.insert(arguments.begin(), GRAVITAG_PROGRAM);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Sends the game's standard output and error to /dev/null, in the child only.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  // -1 stands for a failed start as well as for an end by signal, so a caller that expects 0
  // notices both.
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessRun, AnAutoplayedMatchLeavesItsStartAndItsEndInTheAnalyticsFile) {
  testing_support::TempDirectory home;
  // RunGame returns only after the game has ended, so the file is complete when it is read. The
  // seed is fixed to keep the match the same from run to run.
  ASSERT_EQ(RunGame(home, {"--headless", "--autoplay", "--fast", "--arena", "box", "--players", "2", "--seed", "3"}), 0);
  const services::AnalyticsFileContents contents = services::ReadAnalyticsFile(home / "data" / "gravitag" / "analytics.jsonl");
  EXPECT_EQ(contents.skippedLines, 0u);
  // Stops the test on a wrong count, since records 0 and 1 are indexed next.
  ASSERT_EQ(contents.records.size(), 2u);
  const AnalyticsRecord& started = contents.records[0];
  const AnalyticsRecord& ended = contents.records[1];
  EXPECT_EQ(started.event, "GameStarted");
  EXPECT_EQ(started.values, (AnalyticsValues{{"LevelName", std::string("Level_box")},
                                            {"PlayerCount", 2},
                                            {"BotsAllowed", true},
                                            {"BotCount", 10},
                                            {"MusicVolume", 0.0f},
                                            {"SoundVolume", 0.0f}}));
  EXPECT_EQ(ended.event, "GameEnded");
  EXPECT_EQ(ended.values, (AnalyticsValues{{"LevelName", std::string("Level_box")},
                                          {"GameDuration", 60},
                                          {"PlayerCount", 2},
                                          {"BotsAllowed", true},
                                          {"BotCount", 10}}));
  // Both lines of one run carry the same install value, 32 characters long.
  EXPECT_EQ(started.install, ended.install);
  EXPECT_EQ(started.install.size(), 32u);

  // A second run on the same folders keeps the install and adds its lines.
  ASSERT_EQ(RunGame(home, {"--headless", "--autoplay", "--fast", "--arena", "box", "--seed", "4"}), 0);
  const services::AnalyticsFileContents again = services::ReadAnalyticsFile(home / "data" / "gravitag" / "analytics.jsonl");
  // Two lines from each run make four, which shows that the second run appended instead of
  // overwriting. Record 3 is the last line of the second run.
  ASSERT_EQ(again.records.size(), 4u);
  EXPECT_EQ(again.records[3].install, started.install);
}

}  // namespace
