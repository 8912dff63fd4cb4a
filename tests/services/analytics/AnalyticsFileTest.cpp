#include "services/analytics/AnalyticsFile.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/support/TempDirectory.h"

namespace services {
namespace {

using testing_support::TempDirectory;
using testing_support::WriteBytes;

const AnalyticsRecord kEnded{"2025-03-01T12:34:56.789Z",
                             "0123456789abcdef0123456789abcdef",
                             "GameEnded",
                             {{"LevelName", std::string("Level_hall")},
                              {"GameDuration", 125},
                              {"BotsAllowed", true},
                              {"MusicVolume", -12.5f},
                              {"SoundVolume", 0.1f}}};

TEST(AnalyticsFile, WritesOneJsonObjectPerEventWithValuesInOrderAndTyped) {
  EXPECT_EQ(FormatAnalyticsLine(kEnded),
            R"({"time":"2025-03-01T12:34:56.789Z","install":"0123456789abcdef0123456789abcdef","event":"GameEnded",)"
            R"("values":{"LevelName":"Level_hall","GameDuration":125,"BotsAllowed":true,"MusicVolume":-12.5,"SoundVolume":0.1}})");
  const std::optional<AnalyticsRecord> back = ParseAnalyticsLine(FormatAnalyticsLine(kEnded));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->time, kEnded.time);
  EXPECT_EQ(back->install, kEnded.install);
  EXPECT_EQ(back->event, kEnded.event);
  EXPECT_EQ(back->values, kEnded.values);
}

TEST(AnalyticsFile, KeepsATextThatIsNotUtf8OnOneLine) {
  const AnalyticsRecord feedback{"t", "i", "Feedback", {{"FeedbackText", std::string("bad \xff byte\nand \"a quote\"")}}};
  const std::string line = FormatAnalyticsLine(feedback);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const std::optional<AnalyticsRecord> back = ParseAnalyticsLine(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<std::string>(back->values[0].value), "bad \xEF\xBF\xBD byte\nand \"a quote\"");
}

TEST(AnalyticsFile, ReaderSkipsATornLastLineAndForeignLines) {
  TempDirectory dir;
  const std::string whole = FormatAnalyticsLine(kEnded);
  WriteBytes(dir / "analytics.jsonl", whole + "\n" + "not json at all\n" + R"({"event":"NoValues"})" + "\n\n" + whole + "\n" +
                                           whole.substr(0, whole.size() / 2));
  const AnalyticsFileContents contents = ReadAnalyticsFile(dir / "analytics.jsonl");
  EXPECT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.skippedLines, 3u);
  EXPECT_TRUE(ReadAnalyticsFile(dir / "missing.jsonl").records.empty());
}

TEST(AnalyticsFile, StampsTimesInUtcToTheMillisecond) {
  EXPECT_TRUE(std::regex_match(AnalyticsTimeNow(), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")));
}

}  // namespace
}  // namespace services
