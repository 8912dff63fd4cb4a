/*
 * Checks form encoding against a table of texts: letters, digits and *-._ pass through, a space
 * turns into a plus, and other bytes become %XX in upper-case hex, so a two-byte letter such as ü
 * gives %C3%BC.
 */
#include "engine/UrlEscape.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(UrlEscape, FormEncodesUtf8BytesWithSpacesAsPlus) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"Online Mode Feedback", "Online+Mode+Feedback"},
      {"AZaz09*-._", "AZaz09*-._"},
      {"a+b=c&d?e/f#g%h", "a%2Bb%3Dc%26d%3Fe%2Ff%23g%25h"},
      {"\"quoted\" 'single'", "%22quoted%22+%27single%27"},
      {"Grüße, Zoë – 日本", "Gr%C3%BC%C3%9Fe%2C+Zo%C3%AB+%E2%80%93+%E6%97%A5%E6%9C%AC"},
      {"line\nbreak\ttab~", "line%0Abreak%09tab%7E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeUrlForm(c.text), c.escaped);
  }
}

}  // namespace
}  // namespace engine
