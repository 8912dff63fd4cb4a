#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace engine::remote {

// A QR code as a square of modules, row by row from the top, 1 = dark,
// without the light border that scanners need around it.
struct QrMatrix {
  int modulesPerSide = 0;
  std::vector<uint8_t> modules;
};

// The text (an address) as a QR code at medium error correction, which
// still reads with a seventh of it smudged or glared; nothing when the text
// does not fit one.
std::optional<QrMatrix> EncodeQr(std::string_view text);

}  // namespace engine::remote
