#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "server/protocol/Opcode.h"
#include "server/protocol/Types.h"

namespace net::protocol {

// Builds one packet as a sequence of MessagePack values. A writer is meant to
// be kept and reused (Clear) so that encoding allocates nothing once warm.
class MessageWriter {
 public:
  MessageWriter();
  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;

  void Clear() { bytes.clear(); }

  MessageWriter& Op(Opcode opcode);
  MessageWriter& Uint(std::uint64_t value);
  MessageWriter& Int(std::int64_t value);
  MessageWriter& Bool(bool value);
  MessageWriter& Float32(float value);
  MessageWriter& Float64(double value);
  MessageWriter& Str(std::string_view value);
  MessageWriter& Bin(std::span<const std::uint8_t> value);
  MessageWriter& Vector(const Vec3& value);
  MessageWriter& Rotation(const Quat& value);
  MessageWriter& ArrayHeader(std::uint32_t count);
  MessageWriter& TypedValue(const Value& value);
  MessageWriter& TypedValues(std::span<const Value> values);
  // Appends bytes that already hold whole MessagePack values (relayed arguments).
  MessageWriter& Raw(std::span<const std::uint8_t> encoded);

  // Valid until the next call that writes or clears.
  std::span<const std::uint8_t> Bytes() const { return bytes; }
  std::size_t Size() const { return bytes.size(); }

 private:
  struct Sink {
    std::vector<std::uint8_t>* out = nullptr;
    void write(const char* data, std::size_t size) {
      out->insert(out->end(), reinterpret_cast<const std::uint8_t*>(data),
                  reinterpret_cast<const std::uint8_t*>(data) + size);
    }
  };

  std::vector<std::uint8_t> bytes;
  Sink sink{&bytes};
  msgpack::packer<Sink> packer{sink};
};

// MessagePack extension type codes of the two vector types. Their bodies are
// IEEE-754 float32 values in big-endian order: x, y, z (12 bytes, ext 8) and
// x, y, z, w (16 bytes, fixext 16).
inline constexpr std::int8_t kVec3ExtType = 1;
inline constexpr std::int8_t kQuatExtType = 2;

}  // namespace net::protocol
