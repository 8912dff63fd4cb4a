/*
 * Turns an analytics event into one line of text, appends it to a local file and, when a usable
 * endpoint is set, hands the same line to a background poster. CustomEvent drives this: it fetches
 * the installation id, formats the line, calls Append and then posts, whatever Append returned.
 * Append keeps the descriptor, the torn-tail flag and the last reported problem between calls, so
 * the file is opened on first use and reopened after a failed write.
 */
#include "services/analytics/JsonLinesAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "engine/FileWrite.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "services/analytics/AnalyticsFile.h"
#include "services/analytics/HttpLinePoster.h"

namespace services {

namespace {

// 128 random bits in hexadecimal, from the system's entropy, not from the
// game's seeded source (a seeded match must not share its id).
std::string NewInstallId() {
  std::random_device device;
  std::string id;
  static const char kHex[] = "0123456789abcdef";
  // Four 32-bit words of eight nibbles give the 32 characters LooksLikeInstallId asks for. The
  // lowest nibble goes first, so 0x1234abcd becomes "dcba4321".
  for (int word = 0; word < 4; ++word) {
    uint32_t bits = device();
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) id += kHex[bits & 0xf];
  }
  return id;
}

bool LooksLikeInstallId(const std::string& id) {
  if (id.size() != 32) return false;
  for (const char c : id) {
    // Upper case is refused too, since NewInstallId writes lower case; InstallId replaces whatever
    // fails here.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path JsonLinesAnalytics::DefaultFile() { return engine::DefaultDataDirectory() / "analytics.jsonl"; }

JsonLinesAnalytics::JsonLinesAnalytics(engine::Runtime& runtime, const AnalyticsSettings& settings)
    : runtime_(runtime), file_(settings.file.empty() ? DefaultFile() : settings.file) {
  if (settings.endpoint.empty()) return;
  std::string error;
  if (std::optional<HttpUrl> url = ParseHttpUrl(settings.endpoint, &error)) {
    poster_ = std::make_unique<HttpLinePoster>(*url, settings.endpoint, settings.postTimeoutSeconds, runtime.log());
  } else {
    runtime.log().Error("analytics: the endpoint \"" + settings.endpoint + "\" cannot be used (" + error +
                        "); events go to the file only");
  }
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
  if (fd_ >= 0) ::close(fd_);
}

std::string JsonLinesAnalytics::InstallId() {
  engine::PreferenceStore& store = runtime_.preferences();
  std::string id = store.GetString(kInstallIdKey);
  if (!LooksLikeInstallId(id)) {
    id = NewInstallId();
    store.SetString(kInstallIdKey, id);
  }
  return id;
}

void JsonLinesAnalytics::CustomEvent(std::string_view eventName, const AnalyticsValues& values) {
  const std::string line = FormatAnalyticsLine({AnalyticsTimeNow(), InstallId(), std::string(eventName), values});
  Append(line);
  if (poster_) poster_->Post(line);
}

bool JsonLinesAnalytics::Append(const std::string& line) {
  std::string problem;
  if (fd_ < 0) {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // O_RDWR because the tail check below reads from the file. O_APPEND places each write at the
    // end the file has at that moment.
    fd_ = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) problem = std::string("cannot open it (") + std::strerror(errno) + ")";
  }
  if (fd_ >= 0 && !checkedTail_) {
    struct stat info {};
    // Starting from a newline makes an empty file, or one whose last byte cannot be read, count as
    // whole.
    char last = '\n';
    if (::fstat(fd_, &info) == 0 && info.st_size > 0 && ::pread(fd_, &last, 1, info.st_size - 1) == 1) {
      tailTorn_ = last != '\n';
    }
    checkedTail_ = true;
  }
  if (fd_ >= 0) {
    // One write of the whole line: appends of other writers cannot come
    // between its bytes.
    std::string bytes;
    bytes.reserve(line.size() + 2);
    // The extra newline ends the torn fragment, which then stays on a line of its own.
    if (tailTorn_) bytes += '\n';
    bytes += line;
    bytes += '\n';
    if (engine::WriteAll(fd_, bytes)) {
      tailTorn_ = false;
      if (!lastError_.empty()) runtime_.log().Info("analytics: " + file_.string() + " is written again");
      lastError_.clear();
      return true;
    }
    // errno has to be read before close, which may overwrite it.
    problem = std::string("cannot write to it (") + std::strerror(errno) + ")";
    // Whatever part of the line reached the file is a torn line now.
    tailTorn_ = true;
    ::close(fd_);
    fd_ = -1;
    checkedTail_ = false;
  }
  // A repeat of the same problem stays silent; a different text is logged again.
  if (problem != lastError_) {
    runtime_.log().Error("analytics: " + file_.string() + ": " + problem + "; the event is not kept");
    lastError_ = problem;
  }
  return false;
}

}  // namespace services
