#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::remote {

// The join code is the secret in the phones' address: whoever can read the
// game's screen may join, nobody else on the network. Eight characters of a
// 32-letter alphabet (40 bits) without the look-alikes 0/O and 1/I, so it can
// be typed from the screen too.
inline constexpr size_t kJoinCodeLength = 8;
inline constexpr std::string_view kJoinCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
// A phone's token: 32 hexadecimal digits (128 bits), given to the phone when
// it first takes a seat and shown back to win the seat again after a drop.
inline constexpr size_t kPhoneTokenLength = 32;

// A fresh code from the system's secure random source, one per game.
std::string MakeJoinCode();
// A fresh phone token from the same source.
std::string MakePhoneToken();
// Compares an offered secret with the real one in time that depends only on
// the real one's length, so timing tells nothing about how much matched.
bool SameSecret(std::string_view offered, std::string_view secret);
// A string of kPhoneTokenLength lower-case hexadecimal digits.
bool IsPhoneToken(std::string_view text);

}  // namespace engine::remote
