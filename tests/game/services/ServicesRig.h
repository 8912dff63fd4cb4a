#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "services/ServiceSettings.h"
#include "services/ads/HouseAds.h"
#include "services/analytics/AnalyticsFile.h"
#include "services/analytics/JsonLinesAnalytics.h"
#include "services/remote/JsonRemoteSettings.h"
#include "services/system/DesktopSystem.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/UrlHandlerStandIn.h"

namespace game {

// A runtime with the game's own services, each installed on request, a
// quiet captured log and a temporary folder for their files. Frames are
// 0.02 s. Everything stays valid until the rig goes away.
struct ServicesRig {
  static constexpr float kFrame = 0.02f;

  ServicesRig() {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    runtime.RegisterScene("Menu", [](engine::Runtime&) {});
    runtime.RegisterScene("Level", [](engine::Runtime&) {});
    runtime.LoadSceneNow("Menu");
  }

  // Quick ads: ready 1 s after a load, a 6 s card skippable after 3 s.
  static services::HouseAdSettings QuickAds(services::HouseAdResult result = services::HouseAdResult::Player) {
    services::HouseAdSettings settings;
    settings.loadSeconds = 1.0f;
    settings.retrySeconds = 2.0f;
    settings.videoSeconds = 6.0f;
    settings.skipAfterSeconds = 3.0f;
    settings.result = result;
    return settings;
  }
  services::HouseAds& AddAds(const services::HouseAdSettings& settings = QuickAds()) {
    auto owned = std::make_unique<services::HouseAds>(runtime, settings, 11);
    ads = owned.get();
    runtime.AddService(std::move(owned));
    return *ads;
  }
  services::JsonLinesAnalytics& AddAnalytics() {
    services::AnalyticsSettings settings;
    settings.file = dir / "analytics.jsonl";
    auto owned = std::make_unique<services::JsonLinesAnalytics>(runtime, settings);
    analytics = owned.get();
    runtime.AddService(std::move(owned));
    return *analytics;
  }
  // Remote settings read from remote.json in the rig's folder (written here
  // unless `json` is empty), again every `refreshSeconds` when above 0.
  services::JsonRemoteSettings& AddRemoteSettings(const std::string& json, float refreshSeconds = 0.0f) {
    if (!json.empty()) testing_support::WriteBytes(dir / "remote.json", json);
    auto owned = std::make_unique<services::JsonRemoteSettings>(
        runtime.log(), services::RemoteSettingsSource{(dir / "remote.json").string(), refreshSeconds});
    remote = owned.get();
    runtime.AddService(std::move(owned));
    return *remote;
  }
  services::DesktopSystem& AddDesktop() {
    services::DesktopSettings settings;
    settings.urlHandler = handler.Program().string();
    settings.supportMail = "feedback@brambleroot.example";
    settings.storePagePrefix = "https://store.example/store/apps/details?id=";
    settings.applicationId = "com.brambleroot.gravitag";
    auto owned = std::make_unique<services::DesktopSystem>(runtime.log(), settings);
    desktop = owned.get();
    runtime.AddService(std::move(owned));
    return *desktop;
  }

  // The events in the analytics file, in order.
  std::vector<services::AnalyticsRecord> Events() const { return services::ReadAnalyticsFile(dir / "analytics.jsonl").records; }
  // Every argument the URL handler got, once every handler started has ended.
  std::vector<std::string> OpenedUrls() {
    if (desktop) desktop->WaitForHandlers(30.0);
    return handler.Arguments();
  }
  std::vector<std::string> Lines(engine::LogLevel level) { return runtime.log().CapturedTexts(level); }
  // Whole frames for about this many seconds.
  void Run(float seconds) { runtime.StepFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }

  testing_support::TempDirectory dir;
  testing_support::UrlHandlerStandIn handler{dir};
  engine::Runtime runtime;
  // Owned by the runtime; empty until added.
  services::HouseAds* ads = nullptr;
  services::JsonLinesAnalytics* analytics = nullptr;
  services::JsonRemoteSettings* remote = nullptr;
  services::DesktopSystem* desktop = nullptr;
};

}  // namespace game
