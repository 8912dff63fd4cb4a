#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"

namespace game {

// Opens a feedback mail to the game's support address with the subject and
// the first words of the body filled in.
class SendMeEmail : public engine::Component {
 public:
  // Empty: the support mail address of the system services' settings,
  // taken on creation.
  std::string mailAdresse;
  std::string mailSubject = "Online Mode Feedback";
  std::string mailBody = "Hello Brambleroot Studios.";

  // Bound to the feedback button.
  void SendMail();
  // The mail link's escaping: the form encoding of URLs with every space as
  // "%20" (a mail program reads "+" as a plus sign).
  static std::string MyEscapeURL(std::string_view text);
  // The link SendMail opens.
  std::string MailLink() const;

  void Awake() override;
};

}  // namespace game
