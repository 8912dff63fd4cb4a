#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "services/net/NetworkBehaviour.h"
#include "services/net/RpcCall.h"

namespace net {
class NetworkView;
}

namespace game {

// A pickup of an online level (speed crystal, shield or extra life). A
// character that touches it while it is ready gets its effect on every
// device; it shrinks to nothing and grows back over timeToReadyUp. A player
// who enters the room hears every pickup's readiness from every device.
class SpeedBonusOnline : public net::NetworkBehaviour {
 public:
  enum class BonusType { Speed = 0, Shield = 1, Life = 2 };

  float bonusSpeedValue = 5.0f;  // units per second
  float time = 5.0f;             // seconds a speed or shield effect lasts
  engine::Vec3 initialSize;      // the local scale before the first frame
  engine::Vec3 smallSize;
  float bonusReadyT = 1.0f;      // 0 just collected, 1 ready
  float timeToReadyUp = 3.0f;    // seconds
  std::string collectBonusParticles;  // template names; empty when unset
  std::string bonusReadyParticles;
  BonusType myBonusType = BonusType::Speed;

  net::RpcRefusal RPCCollectBonus(int playerID);
  net::RpcRefusal RPCSetSize(float readyT);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& collision) override;
  void OnPlayerEnteredRoom(net::ActorNumber actor) override;

 private:
  engine::Ref<net::NetworkView> myView_;
};

}  // namespace game
