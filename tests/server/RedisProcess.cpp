/*
 * Runs redis-server as a child process and talks to it over short-lived connections. Start returns
 * only after a PING has been answered, so commands can follow at once; List is Command with the
 * reply's elements flattened to text.
 */
#include "server/RedisProcess.h"

#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace nettest {

bool RedisProcess::Start() {
  const auto program = Program();
  if (!program) return false;
  // The port is chosen once and kept, so clients find a restarted server at the same address.
  if (port == 0) port = FreeLoopbackPort(SOCK_STREAM);
  // Without daemonizing, the server stays the very process that was spawned, so its pid is the
  // right one to signal.
  if (!process.Start({*program, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                      "--appendonly", "no", "--daemonize", "no", "--loglevel", "warning"})) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto pong = Command({"PING"});
    if (pong && pong->text == "PONG") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void RedisProcess::Stop() { process.Stop(); }

std::optional<server::RedisReply> RedisProcess::Command(const std::vector<std::string>& arguments) {
  std::string error;
  auto connection = server::RedisConnection::Open("127.0.0.1", port, 1.0, error);
  if (!connection) return std::nullopt;
  return connection->Command(arguments);
}

std::vector<std::string> RedisProcess::List(const std::vector<std::string>& arguments) {
  std::vector<std::string> items;
  const auto reply = Command(arguments);
  // No answer and a reply without elements both give an empty list.
  if (!reply) return items;
  for (const server::RedisReply& element : reply->elements) items.push_back(element.text);
  return items;
}

}  // namespace nettest
