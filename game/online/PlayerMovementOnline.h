#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsWorld.h"
#include "services/net/RpcCall.h"

namespace engine {
class Animator;
class Entity;
}  // namespace engine

namespace net {
class NetworkView;
}

namespace game {

class PlayerScoreTextOnline;

// A character of an online match: this device's own, another device's, or
// a bot. Every device runs every character's physics step (run along the
// right axis, fall towards the surface, mirror on a gravity switch); the
// device that controls the character's view asks for its switches, and the
// master client sends its speed and flags once a second, decides catches,
// and places respawned characters. Other devices take what the master sends.
class PlayerMovementOnline : public engine::Component {
 public:
  int playerID = 1;  // 0..9 for humans, negative for bots; written by "ApplyPlayerID" only
  engine::Vec2 centerPoint;
  bool rotateTowardsCenter = true;
  bool rotateTowardsGround = false;
  float currentSpeed = 5.0f;      // units per second
  float normalSpeed = 5.0f;       // units per second
  float maxSpeed = 15.0f;         // units per second
  float gravity = 1.0f;           // units per second squared
  float gravityMoveSpeed = 1.0f;  // units per second
  engine::Ref<engine::Entity> groundCheck;
  bool isGrounded = false;
  float groundRadius = 0.2f;  // units
  bool wasGrounded = true;
  engine::physics::LayerMask groundLayerMask = 0;
  bool gravitySwitched = false;
  bool gravityCanBeSwitched = true;  // false for 0.3 s after this device asked for a switch
  bool canMove = true;
  bool isFree = true;
  bool isDead = false;
  bool isHittingSomeone = false;
  bool isShielded = false;
  float shieldTime = 0.0f;  // seconds
  engine::Ref<PlayerMovementOnline> playerToKill;
  engine::Ref<engine::Entity> shieldIndicatorParticles;
  engine::Ref<engine::Entity> myKillArea;
  engine::Ref<engine::Animator> myAnimator;
  float playerKillingTime = 0.8f;  // seconds
  std::string playerHitParticles;  // template names; empty when unset
  std::string playerDeathParticles;
  std::string plusScoreTextTemplate;
  std::string playerSpawnTextTemplate;
  engine::Ref<PlayerScoreTextOnline> myScoreText;
  float sendSpeedUpdateT = 1.0f;  // seconds to the master's next state broadcast

  // Sends "ApplyPlayerID" to every device, buffered.
  void SetPlayerID(int id);
  net::RpcRefusal ApplyPlayerID(int id);
  bool GravityCanBeSwitched() const;
  // Asks for a switch when one is allowed; every device applies it.
  void SwitchGravity();
  net::RpcRefusal RPCSwitchGravity();
  net::RpcRefusal RPCSendSpeedUpdate(float speed, bool gravitySwi, bool iFree, bool iCanMove, bool iDead);
  net::RpcRefusal RPCSendPositionUpdate(engine::Vec3 pos, engine::Quat rot, engine::Vec3 scal);
  engine::Routine AddSpeedAndTakeAwayAgain(float value, float time);
  engine::Routine AddShieldTimeAndTakeAwayAgain(float time);

  // Catching, death and respawn. A catch is one moment: when the catcher's
  // wait is over it scores and its victim is caught for good in the same
  // call, or neither happens. A new catch ends the catcher's earlier one.
  void KillOtherPlayer(int victimPlayerID, bool killedByBot);
  net::RpcRefusal RPCKillOtherPlayer(int victimPlayerID, bool killedByBot);
  engine::Routine WaitAndKillOtherPlayer();
  void InterruptPlayer();
  // Frees the victim of this character's catch in progress, if any, and
  // forgets it (playerToKill is cleared).
  net::RpcRefusal RPCInterruptPlayer();
  void LetPlayerFree();
  net::RpcRefusal RPCLetPlayerFree();
  void KillThisPlayer(engine::Entity& killedByObject, bool killedByBot);
  // The victim's side: pulled onto the catching area until its catcher
  // completes the catch, lets it go or is removed.
  engine::Routine WaitAndKillThisPlayer(engine::Ref<engine::Entity> killedByObject);
  void DestroyPlayer();
  net::RpcRefusal RPCKillPlayerTemporarily();
  engine::Routine KillWaitAndRespawn();

  bool IsBot() const;
  engine::Vec2 Down() const;
  net::NetworkView* View() const { return myView_.get(); }
  // The character is out of sight, waiting to respawn or out of lives.
  bool IsHidden() const { return hidden_; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void CalculateRotation();
  // The victim's death, run by the catcher at the moment it scores.
  void CaughtForGood(const PlayerMovementOnline& catcher);
  engine::Routine LockGravitySwitch();
  engine::Routine DestroyAfter(float seconds);
  void PlayState(const char* stateName);
  void SetRenderersEnabled(bool enabled);
  void ShowEndScore();
  engine::Routine WaitAndShowInterstitial();

  engine::Ref<net::NetworkView> myView_;
  bool playerIdApplied_ = false;
  bool hidden_ = false;
  // A bot whose removal fell to a master client that has gone since: the
  // next master removes it.
  bool removalDue_ = false;
  // On the master client, from its decision of a catch about this character
  // until that decision comes back from the service: its state broadcast
  // waits meanwhile, since it would still tell the others the state from
  // before the catch, after the catch.
  double catchDecidedAt_ = -1.0;  // game seconds; below 0 when none is on its way
  engine::RoutineHandle catchRoutine_;   // this character's catch in progress
  engine::RoutineHandle caughtRoutine_;  // this character being caught
};

}  // namespace game
