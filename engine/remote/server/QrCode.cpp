#include "engine/remote/server/QrCode.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace engine::remote {

std::optional<QrMatrix> EncodeQr(std::string_view text) {
  const std::string copy(text);  // the library wants a terminated string
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  QrMatrix matrix;
  matrix.modulesPerSide = code->width;
  const size_t count = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
  matrix.modules.resize(count);
  // The lowest bit of each byte is the module's colour; the others say
  // what part of the symbol it belongs to.
  for (size_t i = 0; i < count; ++i) matrix.modules[i] = code->data[i] & 1u;
  return matrix;
}

}  // namespace engine::remote
