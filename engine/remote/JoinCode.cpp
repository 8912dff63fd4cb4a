#include "engine/remote/JoinCode.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace engine::remote {

namespace {

// Fills the buffer from the kernel's secure source. There is no safe
// fallback: a predictable join code would let anyone on the network in.
void SecureRandom(uint8_t* out, size_t count) {
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(out + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "gravitag: the system's secure random source failed; no join code can be made\n");
      std::abort();
    }
    filled += static_cast<size_t>(got);
  }
}

}  // namespace

std::string MakeJoinCode() {
  static_assert(kJoinCodeAlphabet.size() == 32, "each random byte picks a letter with its low five bits, evenly");
  std::array<uint8_t, kJoinCodeLength> bytes{};
  SecureRandom(bytes.data(), bytes.size());
  std::string code;
  for (uint8_t b : bytes) code.push_back(kJoinCodeAlphabet[b & 31u]);
  return code;
}

std::string MakePhoneToken() {
  std::array<uint8_t, kPhoneTokenLength / 2> bytes{};
  SecureRandom(bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (uint8_t b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15u]);
  }
  return token;
}

bool SameSecret(std::string_view offered, std::string_view secret) {
  // Every character of the secret is looked at, whatever the offer; an
  // offer of another length is read as far as it goes and then as zeros.
  unsigned diff = offered.size() == secret.size() ? 0u : 1u;
  for (size_t i = 0; i < secret.size(); ++i) {
    const unsigned char a = i < offered.size() ? static_cast<unsigned char>(offered[i]) : 0u;
    diff |= a ^ static_cast<unsigned char>(secret[i]);
  }
  return diff == 0 && !secret.empty();
}

bool IsPhoneToken(std::string_view text) {
  if (text.size() != kPhoneTokenLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace engine::remote
