/*
 * Checks that server settings written as TOML or JSON land in the right ServerSettings fields, and
 * that mistakes come back as errors. The work has two steps: ParseSettings fills a ServerSettings
 * handed in by the caller, then Validate judges the values it holds. Both return an empty optional
 * on success, so a test compares with nullopt or looks into the error text.
 */
#include "server/SettingsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
redis = "10.0.0.5:6380"
public_address = "203.0.113.7:7777"
node_expiry = 4
max_player_ttl = 120
)";
  const char* json = R"({"listen": "127.0.0.1:9000", "log_level": "warn", "client_timeout": 7.5,
    "max_room_capacity": 12, "max_buffered_messages": 500, "stats_interval": 0,
    "poll_interval": 0.001, "redis": "10.0.0.5:6380", "public_address": "203.0.113.7:7777",
    "node_expiry": 4, "max_player_ttl": 120})";
  // A fresh ServerSettings per pass keeps values left by the TOML pass from hiding a key that the
  // JSON pass failed to read.
  for (const bool isJson : {false, true}) {
    SCOPED_TRACE(isJson ? "json" : "toml");
    ServerSettings s;
    ASSERT_EQ(ParseSettings(isJson ? json : toml, isJson, s), std::nullopt);
    // The listen and redis strings are split into host and port, while public_address stays one
    // string.
    EXPECT_EQ(s.listenHost, "127.0.0.1");
    EXPECT_EQ(s.listenPort, 9000);
    EXPECT_EQ(s.logLevel, LogLevel::Warn);
    EXPECT_EQ(s.clientTimeoutSeconds, 7.5);
    EXPECT_EQ(s.maxRoomCapacity, 12u);
    EXPECT_EQ(s.maxBufferedMessages, 500u);
    EXPECT_EQ(s.statsIntervalSeconds, 0.0);
    EXPECT_EQ(s.pollIntervalSeconds, 0.001);
    EXPECT_EQ(s.redisHost, "10.0.0.5");
    EXPECT_EQ(s.redisPort, 6380);
    EXPECT_EQ(s.publicAddress, "203.0.113.7:7777");
    EXPECT_EQ(s.nodeExpirySeconds, 4.0);
    EXPECT_EQ(s.maxPlayerTtlSeconds, 120.0);
    EXPECT_EQ(s.maxClients, ServerSettings{}.maxClients);  // untouched
    EXPECT_EQ(Validate(s), std::nullopt);
  }
}

// The sample node settings of docs/cluster.md work as they stand.
TEST(SettingsFile, TheClusterDocumentsSampleConfigIsValid) {
  std::ifstream file(std::string(GRAVITAG_SOURCE_DIR) + "/docs/cluster.md");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const std::string document = text.str();
  const std::size_t start = document.find("```toml\n");
  ASSERT_NE(start, std::string::npos);
  // The 8 is the length of the opening fence with its newline. Searching from start itself would
  // find the opening fence again and give an empty block.
  const std::size_t end = document.find("```", start + 8);
  ASSERT_NE(end, std::string::npos);
  ServerSettings s;
  ASSERT_EQ(ParseSettings(document.substr(start + 8, end - start - 8), false, s), std::nullopt);
  EXPECT_EQ(Validate(s), std::nullopt);
  // Default settings pass Validate too, so this makes sure the sample really sets up a cluster
  // node.
  EXPECT_FALSE(s.redisHost.empty());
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
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, ::testing::HasSubstr(c.mentions));
  }
}

TEST(SettingsFile, ValidateCatchesSettingsThatCannotWork) {
  // Starts from the defaults and applies one change, so a failure belongs to that change.
  const auto invalid = [](auto change) {
    ServerSettings s;
    change(s);
    return Validate(s).has_value();
  };
  // The control case: if the defaults were invalid, the checks below would pass without proving
  // anything.
  EXPECT_FALSE(invalid([](ServerSettings&) {}));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.maxClients = 5000; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.clientTimeoutSeconds = 0; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.defaultRoomCapacity = 20; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.byteBurst = 100; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.maxMessageBytes = 10; }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.redisHost = "127.0.0.1"; }));  // no public address
  // The Redis host and public address are both set here, which leaves the expiry as the cause.
  // Equal to the heartbeat interval is already too short.
  EXPECT_TRUE(invalid([](ServerSettings& s) {
    s.redisHost = "127.0.0.1";
    s.publicAddress = "127.0.0.1:7777";
    s.nodeExpirySeconds = s.heartbeatIntervalSeconds;  // would expire between two heartbeats
  }));
  EXPECT_TRUE(invalid([](ServerSettings& s) { s.maxPlayerTtlSeconds = -1.0; }));
}

}  // namespace
}  // namespace server
