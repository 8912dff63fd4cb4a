/*
 * Appends MessagePack values to one growing byte buffer, so the order of calls is the order on the
 * wire. Integers, booleans, strings, bins, extensions and array headers go through the msgpack
 * packer, whose sink appends to that buffer; floats and pre-encoded bytes are appended to it
 * directly. Both routes leave nothing pending, so they mix freely within a chain of calls. No
 * total length or value count is written, which leaves the packet's end to mark the end of its
 * values.
 */
#include "server/protocol/MessageWriter.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace net::protocol {

namespace {

void PutFloatBigEndian(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  out[0] = static_cast<char>(bits >> 24);
  out[1] = static_cast<char>(bits >> 16);
  out[2] = static_cast<char>(bits >> 8);
  out[3] = static_cast<char>(bits);
}

}  // namespace

// The packer already points at the sink and the sink at the vector here. Reserving moves the
// vector's storage but not the vector, so those links hold.
MessageWriter::MessageWriter() { bytes.reserve(256); }

MessageWriter& MessageWriter::Op(Opcode opcode) {
  packer.pack_uint8(static_cast<std::uint8_t>(opcode));
  return *this;
}

// The packer picks the shortest form: 5 takes one byte, 300 becomes cd 01 2c.
MessageWriter& MessageWriter::Uint(std::uint64_t value) {
  packer.pack_uint64(value);
  return *this;
}

MessageWriter& MessageWriter::Int(std::int64_t value) {
  packer.pack_int64(value);
  return *this;
}

MessageWriter& MessageWriter::Bool(bool value) {
  if (value) {
    packer.pack_true();
  } else {
    packer.pack_false();
  }
  return *this;
}

// msgpack-cxx packs a float with a whole value as an integer; the format
// here keeps the type the sender chose, so floats are written by hand.
MessageWriter& MessageWriter::Float32(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // 1.0f has the bits 3f800000 and goes out as ca 3f 80 00 00.
  const std::uint8_t out[5] = {0xca, static_cast<std::uint8_t>(bits >> 24),
                               static_cast<std::uint8_t>(bits >> 16),
                               static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
  bytes.insert(bytes.end(), out, out + sizeof out);
  return *this;
}

MessageWriter& MessageWriter::Float64(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  bytes.push_back(0xcb);
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  return *this;
}

MessageWriter& MessageWriter::Str(std::string_view value) {
  packer.pack_str(static_cast<std::uint32_t>(value.size()));
  packer.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
  return *this;
}

MessageWriter& MessageWriter::Bin(std::span<const std::uint8_t> value) {
  packer.pack_bin(static_cast<std::uint32_t>(value.size()));
  packer.pack_bin_body(reinterpret_cast<const char*>(value.data()), static_cast<std::uint32_t>(value.size()));
  return *this;
}

MessageWriter& MessageWriter::Vector(const Vec3& value) {
  char body[12];
  PutFloatBigEndian(value.x, body);
  PutFloatBigEndian(value.y, body + 4);
  PutFloatBigEndian(value.z, body + 8);
  packer.pack_ext(sizeof body, kVec3ExtType);
  packer.pack_ext_body(body, sizeof body);
  return *this;
}

MessageWriter& MessageWriter::Rotation(const Quat& value) {
  char body[16];
  PutFloatBigEndian(value.x, body);
  PutFloatBigEndian(value.y, body + 4);
  PutFloatBigEndian(value.z, body + 8);
  PutFloatBigEndian(value.w, body + 12);
  packer.pack_ext(sizeof body, kQuatExtType);
  packer.pack_ext_body(body, sizeof body);
  return *this;
}

// Writes the header alone; exactly count values must follow, or the reader takes later values as
// elements.
MessageWriter& MessageWriter::ArrayHeader(std::uint32_t count) {
  packer.pack_array(count);
  return *this;
}

MessageWriter& MessageWriter::TypedValue(const Value& value) {
  std::visit(
      [this](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int32_t>) {
          Int(v);
        } else if constexpr (std::is_same_v<T, float>) {
          Float32(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          Bool(v);
        } else if constexpr (std::is_same_v<T, Vec3>) {
          Vector(v);
        } else if constexpr (std::is_same_v<T, Quat>) {
          Rotation(v);
        } else if constexpr (std::is_same_v<T, IntArray>) {
          ArrayHeader(static_cast<std::uint32_t>(v.size()));
          // The array counts as one value, its elements nested under the header.
          for (const std::int32_t element : v) Int(element);
        } else {
          Str(v);
        }
      },
      value);
  return *this;
}

// No count goes in front, so the values must come last in a packet.
MessageWriter& MessageWriter::TypedValues(std::span<const Value> values) {
  for (const Value& value : values) TypedValue(value);
  return *this;
}

// The bytes are not checked, and they must not lie in this writer's own buffer, which may move
// while it grows.
MessageWriter& MessageWriter::Raw(std::span<const std::uint8_t> encoded) {
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  return *this;
}

}  // namespace net::protocol
