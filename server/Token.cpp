/*
 * Makes random tokens, compares them and writes them as hexadecimal text.
 */
#include "server/Token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace server {

net::protocol::Token NewToken() {
  net::protocol::Token token{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked, so the loop continues after those already
  // filled. A call interrupted by a signal (EINTR) is simply repeated.
  while (filled < token.size()) {
    const ssize_t got = getrandom(token.data() + filled, token.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // A kernel without getrandom: the library's device, which reads the
      // same generator.
      std::random_device device;
      // Starts again from the first byte, replacing whatever getrandom had filled.
      for (std::uint8_t& byte : token) byte = static_cast<std::uint8_t>(device());
      return token;
    }
  }
  return token;
}

bool SameToken(const net::protocol::Token& a, const net::protocol::Token& b) {
  // volatile keeps the compiler from stopping at the first difference.
  volatile std::uint8_t difference = 0;
  // Gathers the differing bits of every byte pair; the result stays 0 just when all pairs match.
  for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

std::string HexOf(const net::protocol::Token& token) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(token.size() * 2, '0');
  for (std::size_t i = 0; i < token.size(); ++i) {
    // High half first: the byte 0x3f becomes "3f".
    text[2 * i] = kDigits[token[i] >> 4];
    text[2 * i + 1] = kDigits[token[i] & 0x0f];
  }
  return text;
}

}  // namespace server
