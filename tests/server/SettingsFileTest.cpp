#include "server/SettingsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace server {
namespace {

TEST(SettingsFile, TomlAndJsonSetTheSameFields) {
  const char* toml = R"(
listen = "127.0.0.1:9000"
log_level = "warn"
client_timeout = 7.5
max_room_capacity = 12
max_buffered_messages = 500
stats_interval = 0
poll_interval = 0.001
)";
  const char* json = R"({"listen": "127.0.0.1:9000", "log_level": "warn", "client_timeout": 7.5,
    "max_room_capacity": 12, "max_buffered_messages": 500, "stats_interval": 0,
    "poll_interval": 0.001})";
  for (const bool isJson : {false, true}) {
    SCOPED_TRACE(isJson ? "json" : "toml");
    ServerSettings s;
    ASSERT_EQ(ParseSettings(isJson ? json : toml, isJson, s), std::nullopt);
    EXPECT_EQ(s.listenHost, "127.0.0.1");
    EXPECT_EQ(s.listenPort, 9000);
    EXPECT_EQ(s.logLevel, LogLevel::Warn);
    EXPECT_EQ(s.clientTimeoutSeconds, 7.5);
    EXPECT_EQ(s.maxRoomCapacity, 12u);
    EXPECT_EQ(s.maxBufferedMessages, 500u);
    EXPECT_EQ(s.statsIntervalSeconds, 0.0);
    EXPECT_EQ(s.pollIntervalSeconds, 0.001);
    EXPECT_EQ(s.maxClients, ServerSettings{}.maxClients);  // untouched
  }
}

TEST(SettingsFile, MistakesAreNamed) {
  struct Case {
    const char* text;
    bool json;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {"max_rooms = -1", false, "max_rooms"},
      {"max_room = 3", false, "unknown setting \"max_room\""},
      {"listen = \"nohostport\"", false, "listen"},
      {"listen = \"host:70000\"", false, "port"},
      {"log_level = \"loud\"", false, "log_level"},
      {"client_timeout = \"ten\"", false, "client_timeout"},
      {"max_clients = [1]", false, "max_clients"},
      {"this is not toml", false, "TOML"},
      {"{\"max_rooms\": 1.5}", true, "max_rooms"},
      {"[1, 2]", true, "object"},
      {"{", true, "JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ServerSettings s;
    const auto error = ParseSettings(c.text, c.json, s);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, ::testing::HasSubstr(c.mentions));
  }
}

TEST(SettingsFile, ValidateCatchesSettingsThatCannotWork) {
  const auto invalid = [](auto change) {
    ServerSettings s;
    change(s);
    return Validate(s).has_value();
  };
  EXPECT_FALSE(invalid([](ServerSettings&) {}));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.maxClients = 5000; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.clientTimeoutSeconds = 0; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.defaultRoomCapacity = 20; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.byteBurst = 100; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.maxMessageBytes = 10; }));
}

}  // namespace
}  // namespace server
