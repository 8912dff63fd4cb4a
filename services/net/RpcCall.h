#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Math.h"
#include "services/net/ClientListener.h"

namespace net {

// Who may send a remote procedure, judged against the service-stamped sender
// at the moment the service relayed the call.
enum class RpcSender : std::uint8_t {
  Anyone,        // any player in the room; the receiver judges the content
  MasterClient,  // the master client
  Controller,    // the view's controller: its owner, or the master client for a room object
};

// A remote procedure as the game sends and accepts it: its name on the wire,
// the target group its sender uses, and who may send it. A call of a kind
// that is never buffered but arrives among the room's buffered calls on
// joining was buffered by someone who should not have: it is refused.
struct RpcDescriptor {
  const char* name = "";
  RpcTarget target = RpcTarget::All;
  RpcSender sender = RpcSender::Anyone;

  constexpr bool Buffered() const { return protocol::IsBuffered(target); }
};

// What a receiving handler answers: kAccepted, or why the call was refused
// (a static text). A refused call changes nothing.
using RpcRefusal = const char*;
inline constexpr RpcRefusal kAccepted = nullptr;

// The call being handled, for handlers that look at more than the arguments.
struct RpcCall {
  ActorNumber sender = kNoActor;
  double serverTimeSeconds = 0.0;
  // Delivered from the room's buffer on joining: sent before this device
  // was in the room, when another player may have been the master client.
  bool replayed = false;
  // Sent by this device itself.
  bool local = false;
};

// How argument types of the game map onto the service's typed values.
template <class T>
struct WireArg;

template <>
struct WireArg<int> {
  using Wire = std::int32_t;
  static int FromWire(Wire v) { return v; }
  static Value ToWire(int v) { return Wire{v}; }
};
template <>
struct WireArg<float> {
  using Wire = float;
  static float FromWire(Wire v) { return v; }
  static Value ToWire(float v) { return v; }
};
template <>
struct WireArg<bool> {
  using Wire = bool;
  static bool FromWire(Wire v) { return v; }
  static Value ToWire(bool v) { return v; }
};
template <>
struct WireArg<engine::Vec3> {
  using Wire = Vec3;
  static engine::Vec3 FromWire(const Wire& v) { return {v.x, v.y, v.z}; }
  static Value ToWire(const engine::Vec3& v) { return Wire{v.x, v.y, v.z}; }
};
template <>
struct WireArg<engine::Quat> {
  using Wire = Quat;
  static engine::Quat FromWire(const Wire& q) { return {q.x, q.y, q.z, q.w}; }
  static Value ToWire(const engine::Quat& q) { return Wire{q.x, q.y, q.z, q.w}; }
};
template <>
struct WireArg<std::vector<int>> {
  using Wire = IntArray;
  static std::vector<int> FromWire(const Wire& v) { return {v.begin(), v.end()}; }
  static Value ToWire(const std::vector<int>& v) { return Wire(v.begin(), v.end()); }
};

template <class... Args>
std::vector<Value> ToWireValues(const Args&... args) {
  return {WireArg<std::decay_t<Args>>::ToWire(args)...};
}

// True when the values are exactly the argument list: as many, each of its type.
template <class... Args>
bool MatchesArgs(std::span<const Value> values) {
  if (values.size() != sizeof...(Args)) return false;
  std::size_t i = 0;
  return (std::holds_alternative<typename WireArg<std::decay_t<Args>>::Wire>(values[i++]) && ...);
}

// Calls handler(args...) with the values converted; the values must match.
template <class... Args, class Handler, std::size_t... I>
RpcRefusal CallWithValues(Handler&& handler, [[maybe_unused]] std::span<const Value> values, std::index_sequence<I...>) {
  return handler(WireArg<std::decay_t<Args>>::FromWire(
      std::get<typename WireArg<std::decay_t<Args>>::Wire>(values[I]))...);
}

}  // namespace net
