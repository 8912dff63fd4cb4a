/*
 * Spawns a program with its output sent to /dev/null, ends it by signal and reaps it, and finds
 * programs and free ports for such children. The pid is the whole state of a child: above zero
 * from a successful start until the process has been waited for, -1 otherwise. Stop, Kill and the
 * destructor all go through Signal, which blocks until the child is gone.
 */
#include "server/ChildProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace nettest {

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  // A second start would overwrite the pid, the only handle for ending and reaping the first
  // child.
  if (pid > 0 || argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the pid has no defined value, so it is reset to keep Running() false and
  // Signal idle.
  if (failed != 0) pid = -1;
  return failed == 0;
}

void ChildProcess::Signal(int signal) {
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  // Reaps the child so that no zombie stays behind; the reset pid then makes a later Stop or the
  // destructor return at once.
  waitpid(pid, &status, 0);
  pid = -1;
}

void ChildProcess::Stop() { Signal(SIGTERM); }

void ChildProcess::Kill() { Signal(SIGKILL); }

std::optional<std::string> FindProgram(const std::string& name) {
  std::string folders = "/usr/local/bin:/usr/bin:/usr/sbin:/bin";
  // PATH goes first, so its programs win over those in the usual folders.
  if (const char* path = std::getenv("PATH")) folders = std::string(path) + ":" + folders;
  std::istringstream list(folders);
  std::string folder;
  while (std::getline(list, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The result is 0
// when either call fails.
std::uint16_t FreeLoopbackPort(int socketType) {
  const int fd = socket(AF_INET, socketType, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace nettest
