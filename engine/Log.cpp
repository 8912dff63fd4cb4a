#include "engine/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/FileWrite.h"

namespace engine {

namespace {

std::string_view LevelName(LogLevel level) { return level == LogLevel::Error ? "error" : "info"; }

// Keeps one entry on one line and the terminal sane: a newline inside a text
// must not pass for a second entry, nor an escape sequence in a player's name
// recolour the terminal.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
}

void AppendTimestamp(std::string& out) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
  out += stamp;
}


}  // namespace

Log::~Log() { CloseFile(); }

void Log::SetSink(uint8_t sink, bool on) {
  const uint8_t current = sinks_.load(std::memory_order_relaxed);
  sinks_.store(on ? (current | sink) : (current & ~sink), std::memory_order_relaxed);
}

void Log::SetEchoToStderr(bool on) {
  std::lock_guard lock(mutex_);
  SetSink(kStderrSink, on);
}

bool Log::OpenFile(const std::filesystem::path& path) {
  std::string reason;
  int fd = -1;
  {
    std::error_code ec;
    if (path.has_parent_path()) {
      std::filesystem::create_directories(path.parent_path(), ec);
    }
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      // The directory failure, when there was one, says more than the open's.
      reason = ec ? ec.message() : std::strerror(errno);
    }
  }
  if (fd < 0) {
    Error("could not open log file " + path.string() + ": " + reason);
    return false;
  }
  std::lock_guard lock(mutex_);
  if (fileDescriptor_ >= 0) {
    ::close(fileDescriptor_);
  }
  fileDescriptor_ = fd;
  SetSink(kFileSink, true);
  return true;
}

void Log::CloseFile() {
  std::lock_guard lock(mutex_);
  if (fileDescriptor_ >= 0) {
    ::close(fileDescriptor_);
    fileDescriptor_ = -1;
  }
  SetSink(kFileSink, false);
}

void Log::StartCapture() {
  std::lock_guard lock(mutex_);
  SetSink(kCaptureSink, true);
}

void Log::StopCapture() {
  std::lock_guard lock(mutex_);
  SetSink(kCaptureSink, false);
}

void Log::ClearCaptured() {
  std::lock_guard lock(mutex_);
  captured_.clear();
}

std::vector<std::string> Log::CapturedTexts(LogLevel level) const {
  std::vector<std::string> texts;
  for (const LogLine& line : captured_) {
    if (line.level == level) {
      texts.push_back(line.text);
    }
  }
  return texts;
}

size_t Log::CountCaptured(std::string_view text) const {
  size_t count = 0;
  for (const LogLine& line : captured_) {
    if (line.text == text) {
      ++count;
    }
  }
  return count;
}

void Log::Deliver(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  const uint8_t sinks = sinks_.load(std::memory_order_relaxed);
  if ((sinks & kStderrSink) != 0) {
    std::string line;
    line.reserve(text.size() + 8);
    line += LevelName(level);
    line += ": ";
    AppendEscaped(line, text);
    line += '\n';
    // Standard error may be closed or a full pipe; the game goes on regardless.
    WriteAll(STDERR_FILENO, line);
  }
  if ((sinks & kFileSink) != 0 && fileDescriptor_ >= 0) {
    std::string line;
    line.reserve(text.size() + 32);
    AppendTimestamp(line);
    line += ' ';
    line += LevelName(level);
    line += ' ';
    AppendEscaped(line, text);
    line += '\n';
    // A full disk must not take the game down; there is nowhere to report it.
    // One write per line: with O_APPEND that keeps lines whole even when two
    // game processes share a log file.
    WriteAll(fileDescriptor_, line);
  }
  if ((sinks & kCaptureSink) != 0) {
    captured_.push_back(LogLine{level, std::string(text)});
  }
}

}  // namespace engine
