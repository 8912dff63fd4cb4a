/*
 * Builds the escaped copy byte by byte, so a multi-byte UTF-8 character comes out as several
 * escapes in a row.
 */
#include "engine/UrlEscape.h"

namespace engine {

std::string EscapeUrlForm(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // A signed char above 0x7F would index kHex with a negative number; unsigned, 0xC3 gives "C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                       c == '.' || c == '_';
    if (plain) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

}  // namespace engine
