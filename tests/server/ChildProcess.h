#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nettest {

// A program the test starts and ends itself, its output thrown away.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // Stop()
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // argv[0] is the program's path. False when it could not be started.
  bool Start(const std::vector<std::string>& argv);
  // SIGTERM, then waits for it to end.
  void Stop();
  // SIGKILL, as a crash would end it: no clean-up runs.
  void Kill();
  bool Running() const { return pid > 0; }

 private:
  void Signal(int signal);
  pid_t pid = -1;
};

// The path of a program on PATH (or in the usual system folders), if any.
std::optional<std::string> FindProgram(const std::string& name);

// A loopback port that nothing listens on right now (SOCK_STREAM or SOCK_DGRAM).
std::uint16_t FreeLoopbackPort(int socketType);

}  // namespace nettest
