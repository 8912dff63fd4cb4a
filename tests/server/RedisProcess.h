#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ChildProcess.h"
#include "server/RedisConnection.h"

namespace nettest {

// A redis-server of the test's own on a free loopback port, keeping nothing
// on disk, so that cluster tests need no Redis of the machine.
class RedisProcess {
 public:
  // Empty when redis-server cannot be found; tests skip then.
  static std::optional<std::string> Program() { return FindProgram("redis-server"); }

  ~RedisProcess() { Stop(); }

  // Starts on a free port the first time and on the same port after Stop().
  // False when it does not answer within a few seconds.
  bool Start();
  void Stop();
  std::uint16_t Port() const { return port; }

  // One command on a fresh connection; nullopt when Redis does not answer.
  std::optional<server::RedisReply> Command(const std::vector<std::string>& arguments);
  // The members or fields of a reply as text (an array of strings), empty
  // when there is none.
  std::vector<std::string> List(const std::vector<std::string>& arguments);

 private:
  ChildProcess process;
  std::uint16_t port = 0;
};

}  // namespace nettest

// Skips the test, with a line that says why, on a machine without Redis.
#define GRAVITAG_SKIP_WITHOUT_REDIS()                                                                  \
  if (!::nettest::RedisProcess::Program()) {                                                           \
    GTEST_SKIP() << "redis-server not found: install it (scripts/packages.txt lists it) to run this test"; \
  }
