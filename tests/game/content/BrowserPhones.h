#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace game::content {

// Real browser pages as phones: starts the driver in tests/phones (Node.js
// with playwright-core, driving the installed Chromium) and talks to it one
// line at a time. The caller keeps its game running between the calls, so
// nothing here blocks for long.
class BrowserPhones {
 public:
  // Why the browser tests cannot run here (no node, no Chromium, the Node
  // packages not installed), or nothing when they can.
  static std::optional<std::string> Missing();

  ~BrowserPhones();
  // Starts the driver for the join address; false when it cannot start.
  bool Start(const std::string& joinUrl);
  void Send(const std::string& command);
  // The driver's next answer line, if one has come; never waits.
  std::optional<std::string> TryReadLine();
  void Stop();

 private:
  pid_t pid_ = -1;
  int toDriver_ = -1;
  int fromDriver_ = -1;
  std::string buffer_;
};

}  // namespace game::content
