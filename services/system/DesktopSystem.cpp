/*
 * Starts a desktop program for each URL and later collects how it ended. OpenUrl checks the URL,
 * spawns the handler and records it in running_; BeginFrame and the destructor go through that
 * list with Reap, which does not block. A handler that starts but then fails is therefore reported
 * in the log later, after OpenUrl has returned true.
 */
#include "services/system/DesktopSystem.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/Log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

extern char** environ;

namespace services {

// The order of the tests matters: Android compilers define __linux__ as well, and TARGET_OS_IPHONE
// is also 1 on tvOS, so the narrower case is tested first.
Platform RunningPlatform() {
#if defined(__ANDROID__)
  return Platform::Android;
#elif defined(__APPLE__)
#if TARGET_OS_TV
  return Platform::TvOS;
#elif TARGET_OS_IPHONE
  return Platform::IOS;
#else
  return Platform::MacOS;
#endif
#elif defined(_WIN32)
  return Platform::Windows;
#elif defined(__linux__)
  return Platform::Linux;
#else
  return Platform::Other;
#endif
}

namespace {

// Why a URL may not be handed over, or empty.
std::string Refusal(std::string_view url) {
  if (url.empty()) return "it is empty";
  for (const char c : url) {
    // Where char is signed, bytes from 0x80 up (UTF-8) would be negative and pass for control
    // characters without this cast. A NUL is refused here too; it would cut the argument short.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return "it holds a control character";
  }
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":". It
  // also keeps the handler from reading the URL as an option ("--help").
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  size_t i = 0;
  if (!isLetter(url[0])) return "it does not start with a scheme";
  while (i < url.size() && (isLetter(url[i]) || (url[i] >= '0' && url[i] <= '9') || url[i] == '+' || url[i] == '-' || url[i] == '.')) ++i;
  // In "mailto:a" the scan stops at i = 6, on the colon; "readme" runs to the end and is refused.
  if (i == url.size() || url[i] != ':') return "it does not start with a scheme";
  return {};
}

std::string Shown(std::string_view url) {
  // Long mail bodies make unreadable log lines.
  constexpr size_t kMaxShown = 160;
  return url.size() <= kMaxShown ? std::string(url) : std::string(url.substr(0, kMaxShown)) + "...";
}

}  // namespace

DesktopSystem::DesktopSystem(engine::Log& log, DesktopSettings settings) : log_(log), settings_(std::move(settings)) {}

DesktopSystem::~DesktopSystem() { Reap(); }

void DesktopSystem::BeginFrame(engine::Runtime& /*runtime*/) {
  if (!running_.empty()) Reap();
}

bool DesktopSystem::OpenUrl(std::string_view url) {
  if (const std::string why = Refusal(url); !why.empty()) {
    log_.Error("open url: refused \"" + Shown(url) + "\": " + why);
    return false;
  }
  const std::string handler = settings_.urlHandler;
  const std::string argument(url);
  // posix_spawn takes non-const strings; these live until it returns.
  std::vector<char> program(handler.begin(), handler.end());
  program.push_back('\0');
  std::vector<char> target(argument.begin(), argument.end());
  target.push_back('\0');
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t pid = -1;
  // A handler name without a slash is looked up on PATH, one with a slash is used as a path. Both
  // calls return the error number, hence no errno below.
  const int error = handler.find('/') == std::string::npos
                        ? ::posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ)
                        : ::posix_spawn(&pid, program.data(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    log_.Error("open url: cannot start " + handler + " for " + Shown(url) + " (" + std::strerror(error) + ")");
    return false;
  }
  // Only the shortened URL is kept, for Reap's log lines.
  running_.push_back({pid, Shown(url)});
  log_.Info("open url: " + Shown(url));
  return true;
}

void DesktopSystem::Reap() {
  // True drops the entry. A handler still running (0) stays for the next pass, as does one whose
  // waitpid was interrupted; after another error there is nothing left to wait for.
  std::erase_if(running_, [this](const Handler& handler) {
    int status = 0;
    const pid_t done = ::waitpid(handler.pid, &status, WNOHANG);
    if (done == 0) return false;
    if (done < 0) return errno != EINTR;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      log_.Error("open url: " + settings_.urlHandler + " could not open " + handler.url + " (it exited with " +
                 std::to_string(WEXITSTATUS(status)) + ")");
    } else if (WIFSIGNALED(status)) {
      log_.Error("open url: " + settings_.urlHandler + " ended by signal " + std::to_string(WTERMSIG(status)) + " while opening " +
                 handler.url);
    }
    return true;
  });
}

// Handlers still running at the deadline stay in running_ for a later Reap.
void DesktopSystem::WaitForHandlers(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!running_.empty() && std::chrono::steady_clock::now() < until) {
    Reap();
    if (!running_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace services
