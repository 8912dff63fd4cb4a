/*
 * Creates the services from their settings and gives each to the runtime, which takes ownership
 * through the unique_ptr. The overload with a path loads the settings first and then calls the
 * other.
 */
#include "services/InstallServices.h"

#include <random>

#include "engine/Runtime.h"
#include "services/ads/HouseAds.h"
#include "services/analytics/JsonLinesAnalytics.h"
#include "services/remote/JsonRemoteSettings.h"
#include "services/system/DesktopSystem.h"

namespace services {

void InstallServices(engine::Runtime& runtime, const ServiceSettings& settings) {
  std::random_device entropy;
  // Two 32-bit draws fill the 64-bit seed. The first is widened before the shift, since shifting a
  // 32-bit value by 32 is undefined.
  const uint64_t seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  runtime.AddService(std::make_unique<HouseAds>(runtime, settings.ads, seed));
  // When switched off, no analytics service is registered at all.
  if (settings.analytics.enabled) runtime.AddService(std::make_unique<JsonLinesAnalytics>(runtime, settings.analytics));
  runtime.AddService(std::make_unique<JsonRemoteSettings>(runtime.log(), settings.remoteSettings));
  runtime.AddService(std::make_unique<DesktopSystem>(runtime.log(), settings.desktop));
}

void InstallServices(engine::Runtime& runtime, std::optional<std::filesystem::path> settingsFile) {
  InstallServices(runtime, LoadServiceSettings(settingsFile ? *settingsFile : DefaultServiceSettingsPath(), runtime.log()));
}

}  // namespace services
