#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/RuntimeService.h"
#include "services/ServiceSettings.h"
#include "services/http/HttpClient.h"
#include "services/remote/RemoteSettings.h"

namespace engine {
class Log;
}

namespace services {

// Remote settings from one JSON object (keys to true/false, numbers or
// strings) in a file or behind an "http://" URL. The first read starts at
// the first frame; a file is read on the main thread, a URL is fetched on a
// thread of its own and taken in at the start of a later frame. With a
// refresh time the source is read again that often. A source that cannot be
// read or holds no JSON object changes nothing: the values already there
// (at first the defaults) stay, with one error line (one per run of
// failures).
class JsonRemoteSettings final : public RemoteSettings, public engine::RuntimeService {
 public:
  static constexpr size_t kMaxDocumentBytes = 256u << 10;

  // `log` is borrowed and must outlive this service.
  JsonRemoteSettings(engine::Log& log, RemoteSettingsSource source);
  // Ends a fetch in progress and joins its thread.
  ~JsonRemoteSettings() override;

  void BeginFrame(engine::Runtime& runtime) override;

  Subscription Subscribe(Listener listener) override;
  void Unsubscribe(Subscription subscription) override;
  bool GetBool(std::string_view key, bool defaultValue) const override;
  int GetInt(std::string_view key, int defaultValue) const override;
  float GetFloat(std::string_view key, float defaultValue) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  bool HasArrived() const override { return arrived_; }

  // What one read brought: the text, or why there is none.
  struct Fetched {
    std::optional<std::string> text;
    std::string error;
  };

  // Whole reads of the source so far, failed ones included.
  int ReadCount() const { return reads_; }

 private:
  void StartRead();
  void FinishRead(const Fetched& fetched);
  const nlohmann::json* Find(std::string_view key) const;

  engine::Log& log_;  // borrowed
  const RemoteSettingsSource source_;
  std::optional<HttpUrl> url_;  // set for an http:// source
  bool started_ = false;
  double nextReadAtSeconds_ = 0.0;  // runtime real time
  bool reading_ = false;
  int reads_ = 0;
  bool failing_ = false;  // the last read failed and was reported

  nlohmann::json values_ = nlohmann::json::object();
  bool arrived_ = false;

  struct Entry {
    Subscription id = 0;
    Listener listener;
    bool owed = false;  // settings arrived that this listener has not heard of
  };
  std::vector<Entry> listeners_;
  Subscription lastId_ = 0;

  std::mutex fetchMutex_;  // guards fetched_
  std::optional<Fetched> fetched_;
  HttpCancel cancel_;
  std::thread fetchThread_;
};

}  // namespace services
