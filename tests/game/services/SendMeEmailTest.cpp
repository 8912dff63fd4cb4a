/*
 * Checks the mailto link that SendMeEmail builds and hands to the system's URL handler. Subject
 * and body are percent-escaped, while the address goes in as it is. The address comes from the
 * support mail of the system services unless the scene has set one.
 */
#include "game/services/SendMeEmail.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(SendMeEmail, EscapesTheMailTextWithSpacesAsPercentTwenty) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // Each UTF-8 byte outside the plain characters becomes a percent sign and two capital hex
  // digits, so ü, the bytes C3 BC, gives %C3%BC. A space must be %20 and not a plus, which a mail
  // program may show literally; a real plus becomes %2B.
  const Case cases[] = {
      {"Online Mode Feedback", "Online%20Mode%20Feedback"},
      {"Hello Brambleroot Studios.", "Hello%20Brambleroot%20Studios."},
      {"\"Lives\" & 'teams' + 1 = fun?", "%22Lives%22%20%26%20%27teams%27%20%2B%201%20%3D%20fun%3F"},
      {"Grüße aus Köln – ça marche", "Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln%20%E2%80%93%20%C3%A7a%20marche"},
      {"a#b%c\nd", "a%23b%25c%0Ad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SendMeEmail::MyEscapeURL(c.text), c.escaped);
  }
}

TEST(SendMeEmail, OpensAFilledMailToTheSupportAddressThroughTheHandler) {
  ServicesRig rig;
  rig.AddDesktop();
  SendMeEmail& mail = rig.runtime.CreateEntity("FeedbackButton").AddComponent<SendMeEmail>();
  // The address is already filled in when AddComponent returns, without a frame.
  EXPECT_EQ(mail.mailAdresse, "feedback@brambleroot.example");
  mail.mailSubject = "Feedback: \"Online\" & more, schön";
  mail.SendMail();
  const std::string link =
      "mailto:feedback@brambleroot.example?subject=Feedback%3A%20%22Online%22%20%26%20more%2C%20sch%C3%B6n"
      "&body=Hello%20Brambleroot%20Studios.";
  EXPECT_EQ(mail.MailLink(), link);
  EXPECT_EQ(rig.OpenedUrls(), std::vector<std::string>{link});

  // An address the scene sets is kept.
  SendMeEmail& other = rig.runtime.CreateEntity("Other").AddComponent<SendMeEmail>();
  // A result of 0 from rfind with start 0 means the link begins with this text; the body after it
  // is not compared.
  EXPECT_EQ(other.MailLink().rfind("mailto:feedback@brambleroot.example?subject=Online%20Mode%20Feedback&body=", 0), 0u);
  engine::Entity& set = rig.runtime.CreateEntity("Set");
  {
    // The batch lets the address be set before the component starts, so the default finds the
    // field taken and leaves it.
    engine::Runtime::CreationBatch batch(rig.runtime);
    set.AddComponent<SendMeEmail>().mailAdresse = "press@brambleroot.example";
  }
  EXPECT_EQ(set.GetComponent<SendMeEmail>()->mailAdresse, "press@brambleroot.example");
}

}  // namespace
}  // namespace game
