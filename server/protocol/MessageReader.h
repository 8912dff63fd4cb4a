#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <msgpack.hpp>

#include "server/protocol/Types.h"

namespace net::protocol {

// Reads the MessagePack values of one untrusted packet in order. Every read
// checks the type and range it expects and returns false otherwise; after a
// failed read the reader stays failed. Strings read here point into the
// packet's bytes and live as long as they do.
class MessageReader {
 public:
  // The zone holds decoded containers; it is owned by the caller so that one
  // zone serves many packets. The reader clears it.
  MessageReader(std::span<const std::uint8_t> bytes, msgpack::zone& zone);

  bool AtEnd() const { return offset >= bytes.size(); }
  bool Failed() const { return failed; }
  std::size_t Offset() const { return offset; }
  std::span<const std::uint8_t> Rest() const { return bytes.subspan(offset); }

  bool Uint(std::uint64_t& out, std::uint64_t maxValue);
  bool Uint32(std::uint32_t& out) { return UintAs(out); }
  bool Uint8(std::uint8_t& out) { return UintAs(out); }
  bool Bool(bool& out);
  bool Float64(double& out);
  bool Vector(Vec3& out);
  bool Rotation(Quat& out);
  // A string of at most maxBytes, any content.
  bool Text(std::string_view& out, std::size_t maxBytes);
  bool Name(std::string_view& out);  // a string that IsValidName accepts
  // A procedure is named by its room index (a number) or, the first time, by
  // its name (a string).
  bool IndexOrName(std::uint32_t& index, std::string_view& name);
  // A bin of exactly kTokenBytes.
  bool TokenBytes(Token& out);

  // One typed value, as procedure arguments and states carry them.
  bool TypedValue(Value& out);
  // Checks the remaining values without building them and counts them; the
  // relay path uses this to pass arguments on untouched.
  bool CheckTypedValues(std::size_t maxCount, std::size_t& count);

 private:
  template <typename T>
  bool UintAs(T& out) {
    std::uint64_t value = 0;
    if (!Uint(value, static_cast<std::uint64_t>(static_cast<T>(~T{0})))) return false;
    out = static_cast<T>(value);
    return true;
  }
  bool Next(msgpack::object& out);
  bool Fail() {
    failed = true;
    return false;
  }

  std::span<const std::uint8_t> bytes;
  msgpack::zone& zone;
  std::size_t offset = 0;
  bool failed = false;
};

// Checks one decoded MessagePack object against the typed-value rules and
// tells its kind; nullopt when it is none of them or out of range.
std::optional<ValueKind> ClassifyValue(const msgpack::object& object);

}  // namespace net::protocol
