/*
 * Checks that join codes and phone tokens have the right shape and differ from call to call, and
 * that a secret matches only as a whole.
 */
#include "engine/remote/JoinCode.h"

#include <gtest/gtest.h>

#include <set>

namespace engine::remote {
namespace {

TEST(JoinCode, IsEightLettersOfTheTypableAlphabetAndNewEveryGame) {
  std::set<std::string> seen;
  // 200 calls must leave 200 entries in the set, so a single repeated code fails the test.
  for (int i = 0; i < 200; ++i) {
    const std::string code = MakeJoinCode();
    ASSERT_EQ(code.size(), kJoinCodeLength);
    for (char c : code) EXPECT_NE(kJoinCodeAlphabet.find(c), std::string_view::npos) << code;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(JoinCode, PhoneTokensAreLongRandomHex) {
  const std::string a = MakePhoneToken();
  const std::string b = MakePhoneToken();
  EXPECT_TRUE(IsPhoneToken(a));
  EXPECT_NE(a, b);
}

TEST(JoinCode, OnlyTheWholeSecretMatches) {
  const std::string secret = "K7QW2MXP";
  struct Case {
    std::string offered;
    bool matches;
  };
  // The wrong offers vary a letter, the length or the case. The last one is built with an explicit
  // length of 8 to keep its zero byte; it is as long as the secret, so a length check alone cannot
  // refuse it.
  const Case cases[] = {
      {"K7QW2MXP", true},   {"K7QW2MXQ", false},  {"X7QW2MXP", false}, {"K7QW2MX", false},
      {"K7QW2MXPP", false}, {"", false},          {"k7qw2mxp", false}, {std::string("K7QW2MX\0", 8), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameSecret(c.offered, secret), c.matches) << '"' << c.offered << '"';
  EXPECT_FALSE(SameSecret("", "")) << "an empty secret lets nobody in";
}

TEST(JoinCode, TokensAreThirtyTwoLowerCaseHexDigits) {
  EXPECT_TRUE(IsPhoneToken("0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(IsPhoneToken("0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(IsPhoneToken("0123456789abcdef0123456789abcde"));
  EXPECT_FALSE(IsPhoneToken("0123456789abcdef0123456789abcdeg"));
  EXPECT_FALSE(IsPhoneToken(""));
}

}  // namespace
}  // namespace engine::remote
