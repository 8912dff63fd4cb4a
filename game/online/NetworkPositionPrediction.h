#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "services/net/RpcCall.h"

namespace net {
class NetworkView;
}

namespace game {

// Keeps an online character where the master client has it. Every device
// moves every character itself; the master broadcasts its copy ten times a
// second, and the others take the scale and pull the position back only
// when their own simulation has drifted too far. When the master falls
// silent, the devices move the master role on.
class NetworkPositionPrediction : public engine::Component {
 public:
  // Drift that is always corrected, and drift under which none is.
  static constexpr float kSnapUnits = 2.0f;
  static constexpr float kToleratedUnits = 0.3f;

  engine::Vec3 realPosition;
  engine::Vec3 realScale{0.0f, 0.0f, 0.0f};
  double lastSynchronizationTime = 0.0;  // game seconds of the last broadcast heard
  float updatesPerSecond = 10.0f;
  float nextMessageT = 1.0f;  // a broadcast goes out when it reaches 1
  float switchToMasterAfterTimeout_Time = 2.0f;  // seconds; 0 or less: no check

  void CheckNewMasterClient();
  net::RpcRefusal UpdatePositionRoationScale(engine::Vec3 pos, engine::Quat rot, engine::Vec3 scal);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Ref<net::NetworkView> myView_;
};

}  // namespace game
