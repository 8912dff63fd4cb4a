#pragma once

#include <vector>

#include "engine/Math.h"
#include "services/net/RpcCall.h"

// Checks of values that arrive from the network before the game uses them.
// Each answers net::kAccepted or why the value is refused.
namespace game::netcheck {

// Seats of human characters: the entries of the ten-seat tables.
inline constexpr int kSeats = 10;
// Faster than any boost stack the game makes; a speed past it is refused.
inline constexpr float kMaxSpeed = 100.0f;  // units per second
// Characters are mirrored, never stretched much.
inline constexpr float kMaxScale = 100.0f;

net::RpcRefusal Seat(int seat);
net::RpcRefusal Table(const std::vector<int>& table);
net::RpcRefusal Position(engine::Vec3 position);
net::RpcRefusal Rotation(engine::Quat rotation);
net::RpcRefusal Scale(engine::Vec3 scale);
net::RpcRefusal Speed(float speed);

}  // namespace game::netcheck
