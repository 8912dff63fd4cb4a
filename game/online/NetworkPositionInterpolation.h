#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "services/net/StateObserver.h"

namespace net {
class NetworkView;
}

namespace game {

// Smooths an entity that one device drives: the controlling device writes
// its local position and rotation into the view's state stream; the others
// show it InterpolationDelay seconds in the past, between the two buffered
// states around that moment of the room's clock. It adds itself to its
// view's observed components.
class NetworkPositionInterpolation : public engine::Component, public net::StateObserver {
 public:
  struct State {
    double timestamp = 0.0;  // server seconds at which the controller wrote it
    engine::Vec3 pos;        // local position
    engine::Quat rot;        // local rotation
  };
  static constexpr int kBufferedStates = 20;

  std::array<State, kBufferedStates> m_BufferedState{};  // newest at index 0
  int m_TimestampCount = 0;
  double InterpolationDelay = 0.15;  // seconds

  void OnWriteState(std::vector<net::Value>& values) override;
  net::RpcRefusal OnReadState(std::span<const net::Value>& values, double serverTimeSeconds) override;

  // Places the entity as it was InterpolationDelay before the room's clock
  // read serverTimeSeconds; the frame lasted dtSeconds.
  void ShowAt(double serverTimeSeconds, float dtSeconds);

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<net::NetworkView> myView_;
};

}  // namespace game
