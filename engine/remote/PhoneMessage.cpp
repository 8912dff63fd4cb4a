/*
 * Turns one text from a phone into a PhoneMessage through a chain of checks, each leaving by
 * Refuse at the first failure, so a returned message has a known kind and an empty or well-formed
 * token.
 */
#include "engine/remote/PhoneMessage.h"

#include <nlohmann/json.hpp>

#include "engine/remote/JoinCode.h"

namespace engine::remote {

namespace {

struct KindName {
  std::string_view name;
  PhoneMessageKind kind;
};
constexpr KindName kKinds[] = {
    {"hello", PhoneMessageKind::Hello},
    {"press", PhoneMessageKind::Press},
    {"ping", PhoneMessageKind::Ping},
};

// Lets a check record its reason and return in one statement; a null `why` drops the reason.
std::optional<PhoneMessage> Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<PhoneMessage> ParsePhoneMessage(std::string_view text, std::string* why) {
  if (text.size() > kMaxPhoneMessageBytes) return Refuse(why, "too long");
  // The JSON reader would stop at a zero byte and take what comes before.
  if (text.find('\0') != std::string_view::npos) return Refuse(why, "not JSON");
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return Refuse(why, "not JSON");
  if (!j.is_object()) return Refuse(why, "not an object");
  const auto kindField = j.find("t");
  if (kindField == j.end() || !kindField->is_string()) return Refuse(why, "no kind");
  // get_ref throws on another type, so the is_string test comes first.
  const std::string& kindName = kindField->get_ref<const std::string&>();
  const KindName* known = nullptr;
  for (const KindName& k : kKinds) {
    if (k.name == kindName) known = &k;
  }
  if (!known) return Refuse(why, "unknown kind");
  PhoneMessage message;
  message.kind = known->kind;
  if (message.kind == PhoneMessageKind::Hello) {
    // An absent token stays empty, but {"t":"hello","token":""} is refused for its length; other
    // kinds ignore the field.
    if (const auto token = j.find("token"); token != j.end()) {
      if (!token->is_string() || !IsPhoneToken(token->get_ref<const std::string&>())) return Refuse(why, "bad token");
      message.token = token->get<std::string>();
    }
  }
  return message;
}

}  // namespace engine::remote
