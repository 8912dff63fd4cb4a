/*
 * Pure tests on plain values, without shared state: an accepted value yields a result that tests
 * false, so callers can write "if (refusal) return refusal" before they touch their own data.
 */
#include "game/online/NetworkChecks.h"

#include <cmath>

#include "services/net/RoomSession.h"

namespace game::netcheck {

namespace {

bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

net::RpcRefusal Seat(int seat) { return seat >= 0 && seat < kSeats ? net::kAccepted : "a seat outside 0 to 9"; }

net::RpcRefusal Table(const std::vector<int>& table) {
  return table.size() == static_cast<size_t>(kSeats) ? net::kAccepted : "a table that is not 10 entries long";
}

net::RpcRefusal Position(engine::Vec3 p) {
  const float limit = net::RoomSession::kMaxCoordinate;
  // Finite has to be asked as well: NaN compares false with the limit and would pass the other
  // tests.
  if (!Finite(p) || std::abs(p.x) > limit || std::abs(p.y) > limit || std::abs(p.z) > limit) {
    return "a position outside the world";
  }
  return net::kAccepted;
}

net::RpcRefusal Rotation(engine::Quat q) {
  const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A NaN or infinite component carries into the norm, so one test covers all four. The identity
  // has norm 1 and passes; four zeros give 0 and are refused.
  if (!std::isfinite(norm) || norm < 0.5f || norm > 2.0f) return "a rotation that is no unit quaternion";
  return net::kAccepted;
}

net::RpcRefusal Scale(engine::Vec3 s) {
  if (!Finite(s) || std::abs(s.x) > kMaxScale || std::abs(s.y) > kMaxScale || std::abs(s.z) > kMaxScale) {
    return "a scale out of range";
  }
  return net::kAccepted;
}

net::RpcRefusal Speed(float speed) {
  if (!std::isfinite(speed) || speed < 0.0f || speed > kMaxSpeed) return "a speed out of range";
  return net::kAccepted;
}

}  // namespace game::netcheck
