#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/RuntimeService.h"
#include "services/ServiceSettings.h"
#include "services/analytics/Analytics.h"

namespace engine {
class Runtime;
}

namespace services {

class HttpLinePoster;

// The game's analytics: every event becomes one line of the analytics file
// (see AnalyticsFile.h), with the time and the random id of this
// installation, kept in the preference store under kInstallIdKey (a new id
// after the store is wiped). Each line is written whole with one append, and
// a file whose last line was torn by a crash gets a newline first, so a
// torn line never spoils the next one. With an endpoint set, the same lines
// are posted in the background (HttpLinePoster). Failures are logged once
// and never reach the game.
class JsonLinesAnalytics final : public Analytics, public engine::RuntimeService {
 public:
  static constexpr const char* kInstallIdKey = "AnalyticsInstallId";

  // The runtime owns this service and outlives it.
  JsonLinesAnalytics(engine::Runtime& runtime, const AnalyticsSettings& settings);
  ~JsonLinesAnalytics() override;

  void CustomEvent(std::string_view eventName, const AnalyticsValues& values) override;

  // DefaultDataDirectory() / "analytics.jsonl".
  static std::filesystem::path DefaultFile();
  const std::filesystem::path& File() const { return file_; }
  // Empty without an endpoint.
  const HttpLinePoster* Poster() const { return poster_.get(); }

 private:
  std::string InstallId();
  bool Append(const std::string& line);

  engine::Runtime& runtime_;  // owns this
  std::filesystem::path file_;
  int fd_ = -1;               // owned; -1 until the first event opens the file
  bool checkedTail_ = false;  // the file's last byte was looked at
  bool tailTorn_ = false;     // it was no newline: the next write starts with one
  std::string lastError_;     // reported once until a write succeeds
  std::unique_ptr<HttpLinePoster> poster_;
};

}  // namespace services
