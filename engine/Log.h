#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;

  bool operator==(const LogLine&) const = default;
};

// The game's plain text log of information and error lines. Not a global:
// the runtime owns one and hands out references, which must not outlive it.
//
// Lines go to standard error ("info: text", on by default), to a log file once
// one is open ("YYYY-MM-DD HH:MM:SS.mmm info text", local time, appended and
// written through per line so a crash loses nothing), and to the capture that
// tests compare against. In the two text outputs control characters are
// escaped ("\n", "\x1b") so that one entry is always one line and a string
// from the network cannot forge entries; the capture keeps the text exactly.
//
// Writing may happen from any thread (lines never interleave); configuring
// and reading the capture belong to the main thread.
class Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // With nothing listening these are a single load and a branch: the headless
  // simulator logs lines such as "trying to get unstuck" many times a second.
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text) {
    if (sinks_.load(std::memory_order_relaxed) != 0) {
      Deliver(level, text);
    }
  }
  // Whether a line would go anywhere; callers that build costly text can skip
  // building it.
  bool IsListening() const { return sinks_.load(std::memory_order_relaxed) != 0; }

  void SetEchoToStderr(bool on);
  // Appends to the file, creating it and its directory when missing. Replaces
  // a file opened before. Returns false, logs an error line and keeps any
  // previous file when it cannot be opened; the log goes on without it.
  bool OpenFile(const std::filesystem::path& path);
  void CloseFile();

  // Every line from StartCapture on is also kept in memory, exactly as given,
  // until ClearCaptured.
  void StartCapture();
  void StopCapture();
  // Valid until the next logged line or ClearCaptured.
  const std::vector<LogLine>& CapturedLines() const { return captured_; }
  void ClearCaptured();
  // The captured texts of one level, in order.
  std::vector<std::string> CapturedTexts(LogLevel level) const;
  // How many captured lines, of either level, read exactly `text`.
  size_t CountCaptured(std::string_view text) const;

 private:
  static constexpr uint8_t kStderrSink = 1;
  static constexpr uint8_t kFileSink = 2;
  static constexpr uint8_t kCaptureSink = 4;

  void Deliver(LogLevel level, std::string_view text);
  void SetSink(uint8_t sink, bool on);

  // Which outputs are live, as k...Sink bits; read without the lock by the
  // fast path, changed under it.
  std::atomic<uint8_t> sinks_ = kStderrSink;
  // Serialises whole lines across threads and guards the fields below.
  std::mutex mutex_;
  // Owned; -1 while no file is open.
  int fileDescriptor_ = -1;
  std::vector<LogLine> captured_;
};

}  // namespace engine
