/*
 * Sends an entity's placement from the device that controls it and replays it slightly late on the
 * others. OnWriteState appends three values; OnReadState checks them and puts them at the front of
 * a buffer sorted by arrival. Update then asks ShowAt for the moment to display, which blends two
 * buffered states or, when the newest is already too old, eases towards it. Update leaves the
 * entity alone on the controlling device.
 */
#include "game/online/NetworkPositionInterpolation.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/online/NetworkChecks.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game {

namespace {

constexpr double kMinSpanSeconds = 0.0001;
constexpr float kCatchUpPerSecond = 20.0f;

// Spherical interpolation along the shorter arc, t limited to [0, 1].
engine::Quat Slerp(engine::Quat a, engine::Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping one when the dot product is
  // negative picks the shorter way round.
  if (dot < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1.0f - t;
  float wb = t;
  // Nearly equal rotations keep the linear weights, because the sine used as divisor approaches 0
  // there; 0.9995 is an angle of about 0.03 radians.
  if (dot < 0.9995f) {
    const float angle = std::acos(std::min(dot, 1.0f));
    const float sine = std::sin(angle);
    wa = std::sin((1.0f - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  engine::Quat q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Linear weights give a result slightly shorter than 1, so it is brought back to unit length.
  return norm > 0.0f ? engine::Quat{q.x / norm, q.y / norm, q.z / norm, q.w / norm} : a;
}

}  // namespace

void NetworkPositionInterpolation::Awake() {
  myView_ = entity().GetComponent<net::NetworkView>();
  net::NetworkView* view = myView_.get();
  if (!view) return;
  // The list may already hold this component; the test keeps it from being entered twice.
  const bool listed = std::any_of(view->observed.begin(), view->observed.end(),
                                  [this](const engine::Ref<engine::Component>& c) { return c.get() == this; });
  if (!listed) view->observed.emplace_back(this);
}

void NetworkPositionInterpolation::OnWriteState(std::vector<net::Value>& values) {
  const engine::Transform& t = transform();
  const engine::Vec3 p = t.localPosition;
  const engine::Quat q = engine::Quat::FromZDegrees(t.localRotationDegrees);
  // OnReadState takes these three values by position and type, so the order and types here must
  // change together with it.
  values.emplace_back(net::Vec3{p.x, p.y, p.z});
  values.emplace_back(net::Quat{q.x, q.y, q.z, q.w});
  // The writer's millisecond tick counter, wrapping; readers skip it.
  const double ms = std::fmod(runtime().time().RealTime() * 1000.0, 2147483647.0);
  values.emplace_back(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(ms));
}

net::RpcRefusal NetworkPositionInterpolation::OnReadState(std::span<const net::Value>& values, double serverTimeSeconds) {
  if (values.size() < 3) return "a state with too few values";
  const auto* p = std::get_if<net::Vec3>(&values[0]);
  const auto* q = std::get_if<net::Quat>(&values[1]);
  if (!p || !q || !std::holds_alternative<std::int32_t>(values[2])) return "a state of the wrong types";
  const engine::Vec3 position{p->x, p->y, p->z};
  const engine::Quat rotation{q->x, q->y, q->z, q->w};
  if (const net::RpcRefusal refusal = netcheck::Position(position)) return refusal;
  if (const net::RpcRefusal refusal = netcheck::Rotation(rotation)) return refusal;
  // Moves the caller's span past the values used here, so the next reader starts behind them. A
  // refused state returns earlier and leaves both span and buffer as they were.
  values = values.subspan(3);

  // Copies from the back, so no slot is overwritten before it has moved on; once the buffer is
  // full, the oldest state drops out.
  for (int i = kBufferedStates - 1; i >= 1; --i) m_BufferedState[static_cast<size_t>(i)] = m_BufferedState[static_cast<size_t>(i - 1)];
  m_BufferedState[0] = {serverTimeSeconds, position, rotation};
  m_TimestampCount = std::min(m_TimestampCount + 1, kBufferedStates);
  for (int i = 0; i < m_TimestampCount - 1; ++i) {
    if (m_BufferedState[static_cast<size_t>(i)].timestamp < m_BufferedState[static_cast<size_t>(i + 1)].timestamp) {
      runtime().log().Info("State inconsistent");
    }
  }
  return net::kAccepted;
}

void NetworkPositionInterpolation::Update() {
  const net::NetworkView* view = myView_.get();
  const net::RoomSession* session = net::RoomSession::instance.get();
  if (!view || view->IsMine() || !session || !session->InRoom()) return;
  ShowAt(session->ServerTime(), runtime().time().DeltaTime());
}

void NetworkPositionInterpolation::ShowAt(double serverTimeSeconds, float dtSeconds) {
  if (m_TimestampCount == 0) return;
  engine::Transform& t = transform();
  const double showAt = serverTimeSeconds - InterpolationDelay;
  if (m_BufferedState[0].timestamp > showAt) {
    // Finds the first state not newer than showAt. With states at 10.0, 9.9 and 9.8 and a clock of
    // 10.03, showAt is 9.88: i stops at 2, the pair is 9.9 and 9.8, and f is 0.8.
    int i = 0;
    while (i < m_TimestampCount && m_BufferedState[static_cast<size_t>(i)].timestamp > showAt) ++i;
    // Every state is newer than showAt: the oldest one is used, and f comes out at 0 or below,
    // which both blends clamp to 0.
    if (i == m_TimestampCount) i = m_TimestampCount - 1;
    // With a single buffered state i can be 0; newer and older are then the same entry and the
    // span is 0.
    const State& newer = m_BufferedState[static_cast<size_t>(std::max(i - 1, 0))];
    const State& older = m_BufferedState[static_cast<size_t>(i)];
    const double span = newer.timestamp - older.timestamp;
    const float f = span > kMinSpanSeconds ? static_cast<float>((showAt - older.timestamp) / span) : 0.0f;
    t.localPosition = engine::Lerp(older.pos, newer.pos, std::clamp(f, 0.0f, 1.0f));
    t.localRotationDegrees = Slerp(older.rot, newer.rot, f).ZDegrees();
    return;
  }
  // Covers a share of the remaining distance: a third in a frame of 1/60 s, all of it from 0.05 s
  // up. The rotation is taken over at once.
  const float step = std::min(dtSeconds * kCatchUpPerSecond, 1.0f);
  t.localPosition = engine::Lerp(t.localPosition, m_BufferedState[0].pos, step);
  t.localRotationDegrees = m_BufferedState[0].rot.ZDegrees();
}

}  // namespace game
