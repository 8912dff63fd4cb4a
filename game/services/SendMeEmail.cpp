/*
 * Builds a mailto link and hands it to OpenInternetURL. Awake fills an empty address from the
 * system services, so it has to run before SendMail for that fallback to apply.
 */
#include "game/services/SendMeEmail.h"

#include "engine/Runtime.h"
#include "engine/UrlEscape.h"
#include "game/services/OpenInternetURL.h"
#include "services/system/SystemServices.h"

namespace game {

void SendMeEmail::Awake() {
  if (!mailAdresse.empty()) return;
  if (const services::SystemServices* system = runtime().FindService<services::SystemServices>()) {
    mailAdresse = system->SupportMailAddress();
  }
}

std::string SendMeEmail::MyEscapeURL(std::string_view text) {
  // Form encoding turns a literal plus into %2B, so a '+' in its output stands for a space: "a
  // b+c" becomes "a+b%2Bc", then "a%20b%2Bc".
  const std::string form = engine::EscapeUrlForm(text);
  std::string out;
  out.reserve(form.size());
  for (const char c : form) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

std::string SendMeEmail::MailLink() const {
  return "mailto:" + mailAdresse + "?subject=" + MyEscapeURL(mailSubject) + "&body=" + MyEscapeURL(mailBody);
}

void SendMeEmail::SendMail() { OpenInternetURL::Open(runtime(), MailLink()); }

}  // namespace game
