/*
 * Checks that ReadFrameHeader reports a WebSocket frame's header size and payload length only when
 * the length field and any mask have fully arrived, using one table of raw byte prefixes.
 */
#include "engine/remote/server/WebSocketGate.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::remote {
namespace {

TEST(WebSocketGate, ReadsAFramesLengthFromEachOfItsThreeFormsOnceTheWholeHeaderHasCome) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::optional<size_t> headerBytes;  // nothing: not all of it yet
    uint64_t payloadBytes;
  };
  // The second byte's top bit announces a 4-byte mask and its low 7 bits give the length, where
  // 126 and 127 point to 2 or 8 length bytes. So 0xFE, 0x01, 0x01 means 257 bytes behind a header
  // of 2 + 2 + 4 = 8.
  const Case cases[] = {
      {"nothing", {}, std::nullopt, 0},
      {"one byte", {0x81}, std::nullopt, 0},
      {"a short masked frame", {0x81, 0x85, 1, 2, 3, 4}, 6, 5},
      {"a short frame without its whole mask", {0x81, 0x85, 1, 2, 3}, std::nullopt, 0},
      {"an unmasked frame", {0x81, 0x05}, 2, 5},
      {"the longest 7-bit length", {0x81, 0xFD, 0, 0, 0, 0}, 6, 125},
      {"a 16-bit length", {0x81, 0xFE, 0x01, 0x01, 0, 0, 0, 0}, 8, 257},
      {"a 16-bit length, half of it", {0x81, 0xFE, 0x01}, std::nullopt, 0},
      {"a 64-bit length of a gigabyte", {0x81, 0xFF, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}, 14, uint64_t{1} << 30},
      {"a 64-bit length with the top bit", {0x81, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 14, uint64_t{1} << 63},
      {"a 64-bit length without its mask", {0x81, 0xFF, 0, 0, 0, 0, 0x40, 0, 0, 0}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<FrameHeader> header = ReadFrameHeader(c.bytes);
    ASSERT_EQ(header.has_value(), c.headerBytes.has_value()) << c.what;
    // An incomplete header has no lengths to compare.
    if (!header) continue;
    EXPECT_EQ(header->headerBytes, *c.headerBytes) << c.what;
    EXPECT_EQ(header->payloadBytes, c.payloadBytes) << c.what;
  }
}

}  // namespace
}  // namespace engine::remote
