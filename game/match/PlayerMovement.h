#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Animator;
class Entity;
class Rigidbody;
}  // namespace engine

namespace game {

class PlayerScoreText;

// Collision layers of characters.
inline constexpr int kRunningPlayerLayer = 10;
inline constexpr int kCaughtPlayerLayer = 9;

// A character of a local match, human or bot. Every physics step it tests for
// ground, turns its feet to the ground (or the arena centre), runs along its
// right axis and falls; SwitchGravity mirrors it so it falls to the opposite
// surface. It also carries catching, shields, speed boosts, teleports and its
// removal. All movement is a direct change of position.
class PlayerMovement : public engine::Component {
 public:
  bool isBot = false;
  int playerID = 1;
  int teamID = 0;
  engine::Vec2 centerPoint;
  bool rotateTowardsCenter = true;
  bool rotateTowardsGround = false;
  float currentSpeed = 5.0f;           // units per second
  float normalSpeed = 5.0f;            // units per second
  float maxSpeed = 15.0f;              // units per second
  float gravity = 1.0f;                // units per second squared
  float gravityMoveSpeed = 1.0f;       // units per second
  engine::Ref<engine::Entity> groundCheck;
  bool isGrounded = false;
  float groundRadius = 0.2f;           // units
  bool wasGrounded = false;
  engine::physics::LayerMask groundLayerMask = 0;
  bool canBeTeleported = true;
  bool gravitySwitched = false;
  bool canMove = true;
  bool isFree = true;
  bool isDead = false;
  bool isHittingSomeone = false;
  bool isShielded = false;
  float shieldTime = 0.0f;             // seconds
  engine::Ref<PlayerMovement> playerToKill;
  engine::Ref<engine::Entity> shieldIndicatorParticles;
  engine::Ref<engine::Entity> teamIndicatorParticles;
  engine::Ref<engine::Entity> myKillArea;
  engine::Ref<engine::Animator> myAnimator;
  float playerKillingTime = 0.8f;      // seconds
  std::string playerHitParticles;      // template names; empty when unset
  std::string playerDeathParticles;
  std::string plusScoreTextTemplate;
  std::string playerSpawnTextTemplate;
  // Sound effect templates for a flip, the start of a catch and being let
  // free; empty plays nothing.
  std::string flipSoundTemplate;
  std::string catchSoundTemplate;
  std::string freedSoundTemplate;
  engine::Ref<PlayerScoreText> myScoreText;
  engine::Ref<engine::Rigidbody> myBody;
  engine::Vec3 oldPosition;
  float positionCheckT = 0.2f;         // seconds

  void SwitchGravity();
  void CalculateRotation();
  void CheckForStuckPlayer();
  void UnstuckPlayer();

  // A catch is one moment: when the catcher's wait is over it scores and its
  // victim is caught for good in the same call, or neither happens. A new
  // catch ends the catcher's earlier catch routine.
  void KillOtherPlayer(PlayerMovement& otherPlayer, bool killedByBot);
  engine::Routine WaitAndKillOtherPlayer();
  // Frees the victim of this character's catch in progress, if any, and
  // forgets it (playerToKill is cleared).
  void InterruptPlayer();
  void LetPlayerFree();
  void KillThisPlayer(engine::Entity& killedByObject, bool killedByBot);
  // The victim's side: pulled onto the catching area until its catcher
  // completes the catch, lets it go or is removed.
  engine::Routine WaitAndKillThisPlayer(engine::Ref<engine::Entity> killedByObject, bool killedByBot);
  void AddSpeed(float value, float time);
  engine::Routine AddSpeedAndTakeAwayAgain(float value, float time);
  void AddShieldTime(float time);
  engine::Routine AddShieldTimeAndTakeAwayAgain(float time);
  void TeleportPlayer(engine::Entity& teleportExit);
  engine::Routine WaitAndSetTeleportReady();
  void DestroyPlayer();

  // The character's down axis: the negative of its up axis.
  engine::Vec2 Down() const;

  void Start() override;
  void FixedUpdate() override;

 private:
  // The victim's death, run by the catcher at the moment it scores.
  void CaughtForGood(const PlayerMovement& catcher);
  engine::Routine DestroyAfter(float seconds);
  void PlayState(const char* stateName);
  void PlaySound(const std::string& soundTemplate);
  void MoveToLayer(int layer);

  engine::RoutineHandle catchRoutine_;   // this character's catch in progress
  engine::RoutineHandle caughtRoutine_;  // this character being caught
};

}  // namespace game
