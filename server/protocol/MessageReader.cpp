/*
 * Decodes a msgpack packet value by value and checks type, range and size before a value reaches
 * the caller. Next() unpacks the value at offset and moves offset past it; the typed methods build
 * on it, so they must be called in the order the packet was written. Wrong types, bad data and
 * reading past the end all go through Fail(), and once failed is set Next() decodes nothing more.
 * Text views point into the packet and so must not outlive it, while TypedValue() copies strings
 * and arrays out.
 */
#include "server/protocol/MessageReader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "server/protocol/MessageWriter.h"

namespace net::protocol {

namespace {

// Strings and extension bodies point into the packet instead of being copied.
bool ReferenceEverything(msgpack::type::object_type, std::size_t, void*) { return true; }

// The deepest value allowed is an int array inside the packet's sequence;
// the only bins are tokens.
const msgpack::unpack_limit kLimits(/*array=*/kMaxIntArrayLength, /*map=*/0,
                                    /*str=*/kMaxStringValueBytes, /*bin=*/kTokenBytes,
                                    /*ext=*/17, /*depth=*/2);  // ext counts its type byte

// Builds the bits by shifting, so the result does not depend on the machine's byte order: 3F 80 00
// 00 becomes 0x3F800000, which is 1.0.
float FloatBigEndian(const char* in) {
  const auto* b = reinterpret_cast<const unsigned char*>(in);
  const std::uint32_t bits = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                             (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
  return std::bit_cast<float>(bits);
}

// msgpack keeps non-negative integers in u64 and negative ones in i64, so each type has one bound
// to test. 2147483647 and -2147483648 pass; 2147483648 does not.
bool IsInt32(const msgpack::object& object) {
  if (object.type == msgpack::type::POSITIVE_INTEGER) {
    return object.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  }
  if (object.type == msgpack::type::NEGATIVE_INTEGER) {
    return object.via.i64 >= std::numeric_limits<std::int32_t>::min();
  }
  return false;
}

// Reads 4 * count bytes, so the caller must have checked the size of the data first.
bool IsFiniteFloats(const char* data, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(FloatBigEndian(data + 4 * i))) return false;
  }
  return true;
}

}  // namespace

// Decides whether an object may travel as a typed value, and as which kind. nullopt covers wrong
// types as well as values out of range. A 64-bit float falls to the default case, since Float
// means 32 bits here.
std::optional<ValueKind> ClassifyValue(const msgpack::object& object) {
  switch (object.type) {
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER:
      if (IsInt32(object)) return ValueKind::Int;
      return std::nullopt;
    case msgpack::type::FLOAT32:
      // Non-finite numbers would poison every receiver's simulation.
      if (std::isfinite(object.via.f64)) return ValueKind::Float;
      return std::nullopt;
    case msgpack::type::BOOLEAN:
      return ValueKind::Bool;
    case msgpack::type::EXT:
      // The size is tested before the contents, which keeps IsFiniteFloats() inside the body:
      // three floats take 12 bytes, four take 16.
      if (object.via.ext.type() == kVec3ExtType && object.via.ext.size == 12 &&
          IsFiniteFloats(object.via.ext.data(), 3)) {
        return ValueKind::Vec3;
      }
      if (object.via.ext.type() == kQuatExtType && object.via.ext.size == 16 &&
          IsFiniteFloats(object.via.ext.data(), 4)) {
        return ValueKind::Quat;
      }
      return std::nullopt;
    case msgpack::type::ARRAY:
      // An empty array passes and counts as IntArray. One element that is no 32-bit integer
      // refuses the whole array.
      if (object.via.array.size > kMaxIntArrayLength) return std::nullopt;
      for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
        if (!IsInt32(object.via.array.ptr[i])) return std::nullopt;
      }
      return ValueKind::IntArray;
    case msgpack::type::STR:
      if (object.via.str.size > kMaxStringValueBytes) return std::nullopt;
      return ValueKind::String;
    default:
      return std::nullopt;
  }
}

MessageReader::MessageReader(std::span<const std::uint8_t> packet, msgpack::zone& packetZone)
    : bytes(packet), zone(packetZone) {
  // Frees what an earlier reader unpacked into the same zone, so array objects from the previous
  // packet must no longer be in use.
  zone.clear();
}

bool MessageReader::Next(msgpack::object& out) {
  if (failed || offset >= bytes.size()) return Fail();
  try {
    bool referenced = false;
    // offset goes in as the start of this value and comes back as the start of the next. After a
    // one-byte integer at 0, for example, it is 1.
    out = msgpack::unpack(zone, reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset,
                          referenced, &ReferenceEverything, nullptr, kLimits);
    return true;
  } catch (const std::exception&) {
    // Truncated data, a malformed header or a container over the limits.
    return Fail();
  }
}

// Accepts an integer of any encoded width as long as its value is at most maxValue. As in the
// other typed readers, out keeps its old value on failure.
bool MessageReader::Uint(std::uint64_t& out, std::uint64_t maxValue) {
  msgpack::object object;
  if (!Next(object)) return false;
  if (object.type != msgpack::type::POSITIVE_INTEGER || object.via.u64 > maxValue) return Fail();
  out = object.via.u64;
  return true;
}

bool MessageReader::Bool(bool& out) {
  msgpack::object object;
  if (!Next(object)) return false;
  if (object.type != msgpack::type::BOOLEAN) return Fail();
  out = object.via.boolean;
  return true;
}

bool MessageReader::Float64(double& out) {
  msgpack::object object;
  if (!Next(object)) return false;
  // Either float width is accepted, because msgpack widens both into f64. An integer is refused,
  // even where it would convert exactly.
  if ((object.type != msgpack::type::FLOAT64 && object.type != msgpack::type::FLOAT32) ||
      !std::isfinite(object.via.f64)) {
    return Fail();
  }
  out = object.via.f64;
  return true;
}

// Goes through TypedValue() to share its size and finiteness checks, then refuses any other kind,
// a quaternion included.
bool MessageReader::Vector(Vec3& out) {
  Value value;
  if (!TypedValue(value)) return false;
  if (KindOf(value) != ValueKind::Vec3) return Fail();
  out = std::get<Vec3>(value);
  return true;
}

bool MessageReader::Rotation(Quat& out) {
  Value value;
  if (!TypedValue(value)) return false;
  if (KindOf(value) != ValueKind::Quat) return Fail();
  out = std::get<Quat>(value);
  return true;
}

// The view refers to the packet's bytes and has no terminating zero.
bool MessageReader::Text(std::string_view& out, std::size_t maxBytes) {
  msgpack::object object;
  if (!Next(object)) return false;
  if (object.type != msgpack::type::STR || object.via.str.size > maxBytes) return Fail();
  out = std::string_view(object.via.str.ptr, object.via.str.size);
  return true;
}

bool MessageReader::Name(std::string_view& out) {
  std::string_view name;
  if (!Text(name, kMaxNameBytes)) return false;
  if (!IsValidName(name)) return Fail();
  out = name;
  return true;
}

// Reads a value that is sent either as a number or as a name, and resets the output that was not
// sent. An index of 0 alone does not tell which form arrived, since a name sets it too.
bool MessageReader::IndexOrName(std::uint32_t& index, std::string_view& name) {
  msgpack::object object;
  if (!Next(object)) return false;
  if (object.type == msgpack::type::POSITIVE_INTEGER) {
    if (object.via.u64 > std::numeric_limits<std::uint32_t>::max()) return Fail();
    index = static_cast<std::uint32_t>(object.via.u64);
    name = {};
    return true;
  }
  if (object.type == msgpack::type::STR) {
    const std::string_view text(object.via.str.ptr, object.via.str.size);
    if (!IsValidName(text)) return Fail();
    name = text;
    index = 0;
    return true;
  }
  return Fail();
}

bool MessageReader::TokenBytes(Token& out) {
  msgpack::object object;
  if (!Next(object)) return false;
  // The exact size is required because the copy below takes kTokenBytes whatever the packet holds.
  if (object.type != msgpack::type::BIN || object.via.bin.size != kTokenBytes) return Fail();
  std::memcpy(out.data(), object.via.bin.ptr, kTokenBytes);
  return true;
}

// Turns the next object into a Value. ClassifyValue() runs first and has checked every range and
// size, so the casts and fixed offsets below lose nothing and stay inside the data.
bool MessageReader::TypedValue(Value& out) {
  msgpack::object object;
  if (!Next(object)) return false;
  const std::optional<ValueKind> kind = ClassifyValue(object);
  if (!kind) return Fail();
  switch (*kind) {
    case ValueKind::Int:
      out = object.type == msgpack::type::POSITIVE_INTEGER
                ? static_cast<std::int32_t>(object.via.u64)
                : static_cast<std::int32_t>(object.via.i64);
      break;
    case ValueKind::Float:
      // Just 32-bit floats are classified as Float, so narrowing f64 gives back the number that
      // was sent.
      out = static_cast<float>(object.via.f64);
      break;
    case ValueKind::Bool:
      out = object.via.boolean;
      break;
    case ValueKind::Vec3: {
      const char* d = object.via.ext.data();
      out = Vec3{FloatBigEndian(d), FloatBigEndian(d + 4), FloatBigEndian(d + 8)};
      break;
    }
    case ValueKind::Quat: {
      const char* d = object.via.ext.data();
      out = Quat{FloatBigEndian(d), FloatBigEndian(d + 4), FloatBigEndian(d + 8),
                 FloatBigEndian(d + 12)};
      break;
    }
    case ValueKind::IntArray: {
      IntArray array;
      array.reserve(object.via.array.size);
      for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
        const msgpack::object& e = object.via.array.ptr[i];
        array.push_back(e.type == msgpack::type::POSITIVE_INTEGER
                            ? static_cast<std::int32_t>(e.via.u64)
                            : static_cast<std::int32_t>(e.via.i64));
      }
      out = std::move(array);
      break;
    }
    case ValueKind::String:
      out = std::string(object.via.str.ptr, object.via.str.size);
      break;
  }
  return true;
}

// Checks the rest of the packet without building Values and reports how many there are; this uses
// up the packet. No values at all is valid.
bool MessageReader::CheckTypedValues(std::size_t maxCount, std::size_t& count) {
  count = 0;
  while (!AtEnd()) {
    // Tested before decoding, with more data known to follow: with maxCount 2, two values pass and
    // a third fails unread.
    if (count == maxCount) return Fail();
    msgpack::object object;
    if (!Next(object)) return false;
    if (!ClassifyValue(object)) return Fail();
    ++count;
  }
  // When AtEnd() is true from the start the loop does not run, so an earlier failure has to be
  // reported here.
  return !failed;
}

}  // namespace net::protocol
