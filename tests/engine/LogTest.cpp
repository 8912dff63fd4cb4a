/*
 * Checks the three places a log line can go: an in-memory capture, stderr and a file. Most tests
 * silence stderr and start a capture, log through Info or Error, then compare the captured entries
 * or read the file back. The capture holds the text as it was given, while stderr and the file
 * escape control characters so that one entry stays one line. File tests work in a directory of
 * their own, deleted when the test ends.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

class TempDirectory {
 public:
  TempDirectory() {
    // mkdtemp overwrites the six X characters in place, so the string must be writable, and it
    // holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "gravitag-log-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
  }
  ~TempDirectory() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Returns one element per physical line without its newline. A file that cannot be opened gives an
// empty vector.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A log that tells the test everything and the terminal nothing.
void Quiet(Log& log) {
  log.SetEchoToStderr(false);
  log.StartCapture();
}

TEST(Log, CaptureKeepsEveryLineExactlyWithItsLevel) {
  Log log;
  log.SetEchoToStderr(false);
  log.Info("before the capture");
  log.StartCapture();
  log.Info("spawn initial players");
  log.Error("There are no music in the list");
  // The newline inside the text must neither split the entry nor be escaped in the capture.
  log.Info("victim id: 3, player id: 7\nsecond line");
  log.Info("spawn initial players");
  log.StopCapture();
  log.Error("after the capture");

  const std::vector<LogLine> expected = {
      {LogLevel::Info, "spawn initial players"},
      {LogLevel::Error, "There are no music in the list"},
      {LogLevel::Info, "victim id: 3, player id: 7\nsecond line"},
      {LogLevel::Info, "spawn initial players"},
  };
  EXPECT_EQ(log.CapturedLines(), expected);
  EXPECT_EQ(log.CapturedTexts(LogLevel::Error), std::vector<std::string>{"There are no music in the list"});
  EXPECT_EQ(log.CapturedTexts(LogLevel::Info).size(), 3u);
  EXPECT_EQ(log.CountCaptured("spawn initial players"), 2u);
  // Counting compares whole texts, so a mere beginning of a line finds nothing.
  EXPECT_EQ(log.CountCaptured("spawn initial"), 0u);

  log.ClearCaptured();
  EXPECT_TRUE(log.CapturedLines().empty());
}

TEST(Log, NothingListeningMeansNothingIsKept) {
  Log log;
  // A new log echoes to stderr, which counts as listening even with no capture running.
  EXPECT_TRUE(log.IsListening());
  log.SetEchoToStderr(false);
  EXPECT_FALSE(log.IsListening());
  log.Info("trying to get unstuck");
  log.StartCapture();
  EXPECT_TRUE(log.IsListening());
  // Starting a capture does not bring back the line logged while nobody listened.
  EXPECT_TRUE(log.CapturedLines().empty());
}

TEST(Log, EchoesToStderrWithLevelUntilTurnedOff) {
  Log log;
  // Redirection has to start before the first line is logged, and the text is collected only after
  // the last one.
  testing::internal::CaptureStderr();
  log.Info("display lives text");
  log.Error("Cause: timeout");
  log.Info("name\nerror: forged");
  log.SetEchoToStderr(false);
  log.Info("not shown");
  const std::string echoed = testing::internal::GetCapturedStderr();

  // The newline is escaped so the forged entry stays part of its own line.
  EXPECT_EQ(echoed, "info: display lives text\nerror: Cause: timeout\ninfo: name\\nerror: forged\n");
}

TEST(Log, FileGetsTimestampedLinesAppendedAsTheyAreLogged) {
  TempDirectory directory;
  const std::filesystem::path file = directory.Path() / "logs" / "gravitag.log";
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the old line is on disk before
  // the log opens the file.
  std::ofstream(file) << "from the last run\n";

  Log log;
  Quiet(log);
  ASSERT_TRUE(log.OpenFile(file));
  log.Info("spawn initial players");
  log.Error("two\nlines\x1b[31m");

  // Read while the log is still open: every line must already be on disk.
  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "from the last run");
  const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )");
  std::smatch match;
  // match_continuous ties the match to the start of the line, so the suffix is exactly what
  // follows the timestamp.
  ASSERT_TRUE(std::regex_search(lines[1], match, stamp, std::regex_constants::match_continuous)) << lines[1];
  EXPECT_EQ(match.suffix().str(), "info spawn initial players");
  ASSERT_TRUE(std::regex_search(lines[2], match, stamp, std::regex_constants::match_continuous)) << lines[2];
  // The newline became a backslash and an n, and the escape byte became the four characters \x1b,
  // so a terminal showing the file would not act on it.
  EXPECT_EQ(match.suffix().str(), "error two\\nlines\\x1b[31m");
}

TEST(Log, FileThatCannotBeOpenedIsReportedAndTheLogGoesOn) {
  TempDirectory directory;
  const std::filesystem::path good = directory.Path() / "good.log";
  const std::filesystem::path blocker = directory.Path() / "blocker";
  std::ofstream(blocker) << "a file where a directory would have to be";
  // A path below a regular file cannot be opened whatever rights the user has, so the failure also
  // occurs for the superuser.
  const std::filesystem::path bad = blocker / "gravitag.log";

  Log log;
  Quiet(log);
  // Opened first, so the failed second open has a working file that it must leave in use.
  ASSERT_TRUE(log.OpenFile(good));
  EXPECT_FALSE(log.OpenFile(bad));
  log.Info("still logging");

  EXPECT_EQ(log.CapturedLines(), (std::vector<LogLine>{
                                     {LogLevel::Error, "could not open log file " + bad.string() + ": Not a directory"},
                                     {LogLevel::Info, "still logging"},
                                 }));
  // The file opened before keeps receiving lines, the failure included.
  const std::vector<std::string> lines = ReadLines(good);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("error could not open log file"), std::string::npos);
  EXPECT_NE(lines[1].find("info still logging"), std::string::npos);
}

TEST(Log, LinesFromSeveralThreadsStayWhole) {
  TempDirectory directory;
  const std::filesystem::path file = directory.Path() / "gravitag.log";
  Log log;
  Quiet(log);
  ASSERT_TRUE(log.OpenFile(file));

  constexpr int kThreads = 4;
  constexpr int kLinesPerThread = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop changes t while the threads run; the log is
    // shared by reference.
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLinesPerThread; ++i) {
        // The long tail makes torn or interleaved writes visible: the pattern below demands
        // exactly 100 of these letters at the end of the line.
        log.Info("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(100, 'x'));
      }
    });
  }
  for (std::thread& writer : writers) {
    writer.join();
  }

  EXPECT_EQ(log.CapturedLines().size(), static_cast<size_t>(kThreads * kLinesPerThread));
  const std::regex whole(R"(\S+ \S+ info thread \d line \d+ x{100})");
  const std::vector<std::string> lines = ReadLines(file);
  // 4 threads times 200 lines gives 800, so a lost or split line already shows in the count.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesPerThread));
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
  }
}

}  // namespace
}  // namespace engine
