#pragma once

#include <filesystem>
#include <optional>

#include "services/ServiceSettings.h"

namespace engine {
class Runtime;
}

namespace services {

// Hands the runtime the game's own services: the house ads behind both ad
// networks, analytics to the JSON-lines file (and an endpoint), remote
// settings from the configured source and the desktop's system services.
// Call once, after the runtime has its preference store and log.
void InstallServices(engine::Runtime& runtime, const ServiceSettings& settings);

// The same with the settings read from `settingsFile`, by default
// DefaultServiceSettingsPath().
void InstallServices(engine::Runtime& runtime, std::optional<std::filesystem::path> settingsFile = std::nullopt);

}  // namespace services
