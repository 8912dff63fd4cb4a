/*
 * Keeps a JSON object of settings read from a file or an HTTP address, and answers typed lookups
 * from the last good read. BeginFrame drives it: it starts a read when one is due, collects a
 * finished one, then calls the listeners that are owed news. A file is read within the frame; a
 * URL is fetched on a worker thread, which hands over its result through fetched_ under
 * fetchMutex_. Both ways end in FinishRead, which alone replaces the values.
 */
#include "services/remote/JsonRemoteSettings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace services {

namespace {

bool IsHttpSource(const std::string& source) { return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0; }

JsonRemoteSettings::Fetched ReadFile(const std::string& path, size_t maxBytes) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  if (ec) return {std::nullopt, ec.message()};
  if (bytes > maxBytes) return {std::nullopt, "it is larger than " + std::to_string(maxBytes) + " bytes"};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open sets the fail bit without end of file, so it is caught here.
  if (!in.good() && !in.eof()) return {std::nullopt, "it cannot be read"};
  return {text.str(), {}};
}

}  // namespace

JsonRemoteSettings::JsonRemoteSettings(engine::Log& log, RemoteSettingsSource source) : log_(log), source_(std::move(source)) {
  if (IsHttpSource(source_.source)) {
    std::string error;
    url_ = ParseHttpUrl(source_.source, &error);
    if (!url_) {
      log_.Error("remote settings: " + source_.source + " cannot be used (" + error + "); the defaults stay");
      // With url_ empty, StartRead would take the address for a file path; started_ and the
      // negative time keep BeginFrame from ever getting there.
      started_ = true;  // nothing to read, ever
      nextReadAtSeconds_ = -1.0;
    }
  }
}

JsonRemoteSettings::~JsonRemoteSettings() {
  // Raised before the join so that a request under way can end early; destroying a thread that is
  // still joinable would terminate the program.
  cancel_.Raise();
  if (fetchThread_.joinable()) fetchThread_.join();
}

void JsonRemoteSettings::BeginFrame(engine::Runtime& runtime) {
  const double now = runtime.time().RealTime();
  if (source_.source.empty()) return;
  if (!started_) {
    started_ = true;
    nextReadAtSeconds_ = now;
  }
  if (reading_) {
    std::optional<Fetched> fetched;
    {
      std::lock_guard lock(fetchMutex_);
      fetched.swap(fetched_);
    }
    if (fetched) {
      // The worker publishes its result as its last step, so this wait is short. The join must
      // come before StartRead assigns fetchThread_ again.
      fetchThread_.join();
      reading_ = false;
      FinishRead(*fetched);
      // The interval counts from the end of a read, failed ones included; zero or less means no
      // further read.
      nextReadAtSeconds_ = source_.refreshSeconds > 0.0f ? now + source_.refreshSeconds : -1.0;
    }
  } else if (nextReadAtSeconds_ >= 0.0 && now >= nextReadAtSeconds_) {
    StartRead();
    // A file read is already finished here, while a fetch gets its next time when its result is
    // collected.
    if (!reading_) nextReadAtSeconds_ = source_.refreshSeconds > 0.0f ? now + source_.refreshSeconds : -1.0;
  }

  // Listeners may subscribe or unsubscribe while they run.
  std::vector<Subscription> owed;
  for (Entry& entry : listeners_) {
    if (entry.owed) owed.push_back(entry.id);
    // Cleared before any call, so news that falls due during the calls waits for the next frame.
    entry.owed = false;
  }
  for (const Subscription id : owed) {
    for (const Entry& entry : listeners_) {
      // Looked up afresh by id: a listener removed by an earlier one is skipped.
      if (entry.id != id) continue;
      // A copy, because the listener may change listeners_ and so move or destroy its own entry.
      Listener call = entry.listener;
      call();
      break;
    }
  }
}

void JsonRemoteSettings::StartRead() {
  if (!url_) {
    FinishRead(ReadFile(source_.source, kMaxDocumentBytes));
    return;
  }
  reading_ = true;
  HttpRequest request;
  request.url = *url_;
  request.timeoutSeconds = source_.timeoutSeconds;
  request.maxResponseBytes = kMaxDocumentBytes + (16u << 10);
  fetchThread_ = std::thread([this, request] {
    std::string error;
    Fetched fetched;
    if (std::optional<HttpResponse> response = SendHttpRequest(request, &error, &cancel_)) {
      if (response->status == 200) {
        fetched.text = std::move(response->body);
      } else {
        fetched.error = "status " + std::to_string(response->status);
      }
    } else {
      fetched.error = error;
    }
    std::lock_guard lock(fetchMutex_);
    fetched_ = std::move(fetched);
  });
}

void JsonRemoteSettings::FinishRead(const Fetched& fetched) {
  ++reads_;
  std::string problem = fetched.error;
  nlohmann::json document;
  if (fetched.text) {
    document = nlohmann::json::parse(*fetched.text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) problem = "it holds no JSON object";
  }
  if (!problem.empty()) {
    // Only the first of a run of failures is logged; a good read rearms the message.
    if (!failing_) {
      log_.Error("remote settings: cannot read " + source_.source + " (" + problem + "); " +
                 (arrived_ ? "the settings read before stay" : "the defaults stay"));
    }
    failing_ = true;
    return;
  }
  failing_ = false;
  values_ = std::move(document);
  arrived_ = true;
  for (Entry& entry : listeners_) entry.owed = true;
}

RemoteSettings::Subscription JsonRemoteSettings::Subscribe(Listener listener) {
  // A listener that subscribes after settings have arrived is owed a call at once, made by
  // BeginFrame and not from here.
  listeners_.push_back({++lastId_, std::move(listener), arrived_});
  return lastId_;
}

void JsonRemoteSettings::Unsubscribe(Subscription subscription) {
  std::erase_if(listeners_, [subscription](const Entry& e) { return e.id == subscription; });
}

const nlohmann::json* JsonRemoteSettings::Find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

bool JsonRemoteSettings::GetBool(std::string_view key, bool defaultValue) const {
  const nlohmann::json* v = Find(key);
  return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

int JsonRemoteSettings::GetInt(std::string_view key, int defaultValue) const {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_number_integer()) return defaultValue;
  // Unsigned values past INT64_MAX are clamped first: 18446744073709551615 would otherwise convert
  // to -1 and pass the range check, instead of giving the default.
  const int64_t i = v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX ? INT64_MAX : v->get<int64_t>();
  return i < INT32_MIN || i > INT32_MAX ? defaultValue : static_cast<int>(i);
}

float JsonRemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
  const nlohmann::json* v = Find(key);
  return v && v->is_number() ? static_cast<float>(v->get<double>()) : defaultValue;
}

std::string JsonRemoteSettings::GetString(std::string_view key, std::string_view defaultValue) const {
  const nlohmann::json* v = Find(key);
  return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

}  // namespace services
