#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::remote {

// What a phone's page may say, one small JSON object per WebSocket text
// message, with its kind under "t":
//   {"t":"hello"} or {"t":"hello","token":"<32 hex digits>"}  first, once
//   {"t":"press"}                                             the button went down
//   {"t":"ping"}                                              about once a second
// Everything else is refused.
enum class PhoneMessageKind { Hello, Press, Ping };

struct PhoneMessage {
  PhoneMessageKind kind = PhoneMessageKind::Ping;
  std::string token;  // Hello only; empty for a phone that has none yet
};

// The page never sends more than a few dozen bytes.
inline constexpr size_t kMaxPhoneMessageBytes = 256;

// The message, or nothing with the reason in `why` (a short phrase for the
// log): too long, not JSON, not an object, an unknown kind, a bad token.
std::optional<PhoneMessage> ParsePhoneMessage(std::string_view text, std::string* why);

}  // namespace engine::remote
