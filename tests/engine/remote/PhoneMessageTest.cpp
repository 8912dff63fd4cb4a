/*
 * Feeds raw message texts to the parser and checks both outcomes: a message with its kind and
 * token, or nothing plus a reason written through the second argument.
 */
#include "engine/remote/PhoneMessage.h"

#include <gtest/gtest.h>

namespace engine::remote {
namespace {

TEST(PhoneMessage, ReadsThePagesThreeMessages) {
  std::string why;
  auto hello = ParsePhoneMessage(R"({"t":"hello"})", &why);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->kind, PhoneMessageKind::Hello);
  EXPECT_TRUE(hello->token.empty());
  auto back = ParsePhoneMessage(R"({"t":"hello","token":"00112233445566778899aabbccddeeff"})", &why);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->token, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(ParsePhoneMessage(R"({"t":"press"})", &why)->kind, PhoneMessageKind::Press);
  EXPECT_EQ(ParsePhoneMessage(R"({"t":"ping","extra":[1,2]})", &why)->kind, PhoneMessageKind::Ping) << "unknown fields are ignored";
}

TEST(PhoneMessage, RefusesEverythingElseWithAReason) {
  struct Case {
    std::string text;
    const char* why;
  };
  // The reasons also fix the order of the checks. A text of spaces is not JSON either, yet one
  // byte over the limit it must be called too long, so the size is judged before the parsing. The
  // press with a tail is 18 bytes long, 13 for the object and 5 for the zero byte and the junk; a
  // parser that stopped at the zero byte would take it for a press.
  const Case cases[] = {
      {std::string(kMaxPhoneMessageBytes + 1, ' '), "too long"},
      {"", "not JSON"},
      {"{\"t\":", "not JSON"},
      {"press", "not JSON"},
      {"[\"press\"]", "not an object"},
      {"\"press\"", "not an object"},
      {"{}", "no kind"},
      {"{\"t\":7}", "no kind"},
      {"{\"t\":\"jump\"}", "unknown kind"},
      {"{\"t\":\"PRESS\"}", "unknown kind"},
      {"{\"t\":\"hello\",\"token\":42}", "bad token"},
      {"{\"t\":\"hello\",\"token\":\"../../etc\"}", "bad token"},
      {"{\"t\":\"hello\",\"token\":\"00112233445566778899AABBCCDDEEFF\"}", "bad token"},
      {std::string("{\"t\":\"press\"}\0junk", 18), "not JSON"},
      {std::string(120, '[') + std::string(120, ']'), "not an object"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParsePhoneMessage(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

}  // namespace
}  // namespace engine::remote
