#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/ServerSettings.h"

namespace server {

// Reads "HOST:PORT" (an IPv4 address or a name, and a port 0..65535).
std::optional<std::string> ParseListenAddress(std::string_view text, std::string& host,
                                              std::uint16_t& port);

// Applies a settings file over the given settings. A ".json" file is JSON,
// anything else TOML; both hold one flat table whose keys are the long
// option names of gravitag-server with '_' for '-' (listen, log_level,
// client_timeout, ...). Unknown keys and values of the wrong type are
// errors. Returns the error, or nullopt when every key applied.
std::optional<std::string> LoadSettingsFile(const std::string& path, ServerSettings& settings);

// The same from text, for callers that have it already; json picks the format.
std::optional<std::string> ParseSettings(std::string_view text, bool json, ServerSettings& settings);

}  // namespace server
