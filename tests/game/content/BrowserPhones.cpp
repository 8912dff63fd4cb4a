/*
 * Runs a Node.js script as a child process and talks to it in lines of text over two pipes.
 * Start() forks and launches the script, Send() writes a command to its standard input,
 * TryReadLine() picks up its output without waiting, and Stop() ends it. The process id and both
 * pipe ends are the shared state, with -1 marking what is closed or ended.
 */
#include "BrowserPhones.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace game::content {

namespace {

std::string OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string all = path;
  size_t start = 0;
  // With <= a colon at the end still yields a last, empty entry: "/bin:" gives "/bin" and then "".
  // An empty entry means the current directory.
  while (start <= all.size()) {
    const size_t end = all.find(':', start);
    const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

std::string Chromium() {
  // A setting that is not empty wins and is taken as it stands, without a look at the disk.
  if (const char* set = std::getenv("GRAVITAG_CHROMIUM"); set && *set) return set;
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (std::string found = OnPath(name); !found.empty()) return found;
  }
  return {};
}

const std::filesystem::path kDriverDir = GRAVITAG_PHONE_DRIVER_DIR;

}  // namespace

std::optional<std::string> BrowserPhones::Missing() {
  // Reports the first thing found missing, as a text for the reader; no value means that all three
  // were found.
  if (OnPath("node").empty()) return "node was not found: install Node.js to run the browser tests of the phones";
  if (Chromium().empty()) return "chromium was not found (set GRAVITAG_CHROMIUM or install the chromium package)";
  if (!std::filesystem::exists(kDriverDir / "node_modules" / "playwright-core" / "package.json")) {
    return "playwright-core is not installed: run `npm ci` in tests/phones (make test does)";
  }
  return std::nullopt;
}

BrowserPhones::~BrowserPhones() { Stop(); }

bool BrowserPhones::Start(const std::string& joinUrl) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
  // Looked up before the fork, so the child has the finished strings at hand.
  const std::string node = OnPath("node");
  const std::string chromium = Chromium();
  const std::string script = (kDriverDir / "phones.mjs").string();
  pid_ = ::fork();
  if (pid_ < 0) return false;
  // The child reads commands from the first pipe and writes answers to the second. execl returns
  // only on failure, and _exit then ends the child without running the exit handlers copied from
  // the parent. Start() still returns true in that case: it reports the fork, not a running
  // driver.
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[1]);
    ::close(out[0]);
    ::setenv("GRAVITAG_JOIN_URL", joinUrl.c_str(), 1);
    ::setenv("GRAVITAG_CHROMIUM", chromium.c_str(), 1);
    ::execl(node.c_str(), node.c_str(), script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Reads are made non-blocking for TryReadLine(). SIGPIPE is ignored for the whole process, as
  // writing to a driver that has ended would otherwise kill the tests.
  toDriver_ = in[1];
  fromDriver_ = out[0];
  ::fcntl(fromDriver_, F_SETFL, ::fcntl(fromDriver_, F_GETFL) | O_NONBLOCK);
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

void BrowserPhones::Send(const std::string& command) {
  const std::string line = command + "\n";
  if (toDriver_ >= 0) (void)!::write(toDriver_, line.data(), line.size());
}

std::optional<std::string> BrowserPhones::TryReadLine() {
  char chunk[4096];
  // Empties the pipe first, until a read finds nothing more. Then one line is cut off: "a\nb"
  // returns "a" and keeps "b" until its line end arrives.
  while (fromDriver_ >= 0) {
    const ssize_t n = ::read(fromDriver_, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
  const size_t end = buffer_.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  return line;
}

void BrowserPhones::Stop() {
  // Makes a second call harmless, such as the destructor's after an explicit Stop().
  if (pid_ <= 0) return;
  Send("quit");
  if (toDriver_ >= 0) ::close(toDriver_);
  toDriver_ = -1;
  // The driver closes its browser and ends; a stuck one is ended.
  for (int i = 0; i < 200; ++i) {
    // Asks without blocking, up to 200 times at 25 ms, so about five seconds. Once the child is
    // collected, pid_ is -1 and the kill below is skipped.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    ::usleep(25000);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  if (fromDriver_ >= 0) ::close(fromDriver_);
  fromDriver_ = -1;
}

}  // namespace game::content
