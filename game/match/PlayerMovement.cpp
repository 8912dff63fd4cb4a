/*
 * Runs one character from spawn to removal: physics steps orient and move it, while coroutines
 * carry the timed parts. A catch runs in two characters at once: the catcher's
 * WaitAndKillOtherPlayer waits out playerKillingTime while the victim's WaitAndKillThisPlayer
 * pulls it in and checks that the hold still stands. The two meet through isHittingSomeone,
 * playerToKill, isFree and isDead, and a completed catch ends in CaughtForGood. Start comes first,
 * since it fetches the components and links the seat's button and score text.
 */
#include "game/match/PlayerMovement.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/match/BotMovement.h"
#include "game/match/CharacterMotion.h"
#include "game/match/DeathManager.h"
#include "game/match/KillFeedManager.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerScoreText.h"
#include "game/match/StainBubble.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"
#include "game/menu/PlayerColor.h"

namespace game {

namespace {

constexpr float kStuckCheckSeconds = 0.1f;
// Float step times sum a hair past whole tenths (0.2 - 10 x 0.02 is not 0 in
// floats); without the slack a check would slip one physics step late.
constexpr float kStuckCheckSlackSeconds = 1e-5f;
// Less than 0.2 units covered in the 0.1 seconds between checks counts as stuck, which means any
// speed under 2 units per second.
constexpr float kStuckDistanceUnits = 0.2f;
constexpr float kUnstuckProbeOffsetUnits = 0.2f;
constexpr float kUnstuckProbeLengthUnits = 1.5f;
constexpr float kUnstuckNudgeUnits = 0.5f;
constexpr float kGroundProbeSpreadUnits = 0.2f;
constexpr float kGroundProbeLengthUnits = 1.5f;
constexpr float kGroundFallbackProbeLengthUnits = 5.0f;
constexpr float kMaxGroundSpanUnits = 1.3f;
constexpr float kTeleportCooldownSeconds = 0.5f;
constexpr float kRemovalDelaySeconds = 1.0f;
constexpr float kRespawnDelaySeconds = 1.0f;
constexpr float kTeamMarkerAlpha = 0.15f;
constexpr int kBotCatchPoints = 1;
constexpr int kHumanCatchPoints = 3;

}  // namespace

engine::Vec2 PlayerMovement::Down() const { return -transform().Up(); }

void PlayerMovement::PlayState(const char* stateName) {
  if (myAnimator) myAnimator->Play(stateName);
}

void PlayerMovement::MoveToLayer(int layer) { entity().SetLayer(layer); }

void PlayerMovement::PlaySound(const std::string& soundTemplate) {
  if (!soundTemplate.empty()) runtime().Instantiate(soundTemplate, transform().Position());
}

void PlayerMovement::Start() {
  normalSpeed = currentSpeed;
  centerPoint = {0.0f, 0.0f};
  myAnimator = entity().GetComponent<engine::Animator>();
  myBody = entity().GetComponent<engine::Rigidbody>();
  // Seeds the stuck check, so that the first one measures from the spawn point.
  oldPosition = transform().Position();

  // Feet towards the centre, whatever the orientation options say.
  transform().SetRotationDegrees(RotationTowardsCenterDegrees(transform().Position().xy(), centerPoint));

  engine::Runtime& rt = runtime();
  const int humans = PlayerCountManager::instance ? PlayerCountManager::instance->playerCount : 0;
  for (PlayerControlButton* button : rt.FindAll<PlayerControlButton>()) {
    // Only human seats bind a button: with 4 humans, IDs 0 to 3 do and bots from 4 up do not.
    // Without a settings registry humans is 0 and no button is bound.
    if (button->controlID == playerID && button->controlID < humans) button->SetPlayerToControl(*this);
  }
  for (PlayerScoreText* label : rt.FindAll<PlayerScoreText>()) {
    if (label->playerID != playerID) continue;
    myScoreText = label;
    label->EnableText();
  }
  if (!playerSpawnTextTemplate.empty()) {
    ShowCharacterText(rt, playerSpawnTextTemplate, transform().Position(), 0.0f,
                      ColorManager::instance ? ColorManager::instance->GetPlayerColorAndWhiteForBots(playerID)
                                             : engine::Color::White(),
                      "P" + std::to_string(playerID + 1));
  }
  if (PlayerCountManager::instance && PlayerCountManager::instance->isTeamGame) {
    // The lowest bit alternates the teams: IDs 0, 2 and 4 join team 0, and 1, 3 and 5 join team 1.
    teamID = playerID & 1;
    if (engine::Entity* marker = teamIndicatorParticles.get()) {
      if (auto* particles = marker->GetComponent<engine::ParticleSystem>()) {
        const engine::Color team = ColorManager::instance ? ColorManager::instance->GetTeamColor(teamID)
                                                          : engine::Color::White();
        particles->startColor = team.WithAlpha(kTeamMarkerAlpha);
      }
      marker->SetActive(true);
    }
  }
}

void PlayerMovement::FixedUpdate() {
  const float stepSeconds = runtime().time().FixedDeltaTime();
  // Taken before this step turns or moves the character, so the flag describes where the last step
  // left it.
  isGrounded = FeetOnGround(*this);

  CalculateRotation();
  // Both sides of a catch have canMove off: they are still oriented, but neither run nor fall.
  if (!canMove) return;

  if (!isDead) {
    RunStep(*this, stepSeconds);
    CheckForStuckPlayer();
  }
  // CaughtForGood turns canMove on again, so a dead character still gets this step, without
  // running or stuck checks.
  FallStep(*this, stepSeconds);
}

void PlayerMovement::CalculateRotation() {
  const engine::Vec2 position = transform().Position().xy();
  if (rotateTowardsCenter) transform().SetRotationDegrees(RotationTowardsCenterDegrees(position, centerPoint));
  if (!rotateTowardsGround) return;

  engine::PhysicsScene& physics = runtime().physics();
  const engine::Vec2 right = transform().Right();
  const engine::Vec2 probe = transform().localScale.y > 0.0f ? Down() : transform().Up();
  std::optional<engine::Vec2> span =
      GroundSpan(physics, position, right, probe, kGroundProbeSpreadUnits, kGroundProbeLengthUnits, groundLayerMask);
  // Both orientations probe upwards here, as the design has it.
  if (!span) {
    span = GroundSpan(physics, position, right, transform().Up(), kGroundProbeSpreadUnits,
                      kGroundFallbackProbeLengthUnits, groundLayerMask);
  }
  if (!span) return;
  // A span of 1.3 units or more leaves the rotation as it was.
  if (span->Length() < kMaxGroundSpanUnits) transform().SetRotationDegrees(engine::AngleDegrees(*span));
}

void PlayerMovement::SwitchGravity() {
  if (!GravitySwitchAllowed(*this)) return;
  MirrorGravity(*this);
  PlaySound(flipSoundTemplate);
}

void PlayerMovement::CheckForStuckPlayer() {
  positionCheckT -= runtime().time().FixedDeltaTime();
  if (positionCheckT > kStuckCheckSlackSeconds) return;
  // From 0.1, physics steps of 0.02 seconds bring the next check on the fifth step.
  positionCheckT = kStuckCheckSeconds;
  const engine::Vec3 now = transform().Position();
  const float moved = engine::Distance(oldPosition.xy(), now.xy());
  // Stored before the nudge, so a nudge that holds counts as 0.5 units of movement and the next
  // check passes.
  oldPosition = now;
  if (moved < kStuckDistanceUnits) UnstuckPlayer();
}

void PlayerMovement::UnstuckPlayer() {
  // The ray starts 0.2 units towards the feet and looks 1.5 units ahead. A hit moves the character
  // up, over the obstacle; no hit moves it down.
  const engine::Vec2 origin = transform().Position().xy() + Down() * kUnstuckProbeOffsetUnits;
  const bool obstacleAhead =
      runtime().physics().Raycast(origin, transform().Right(), kUnstuckProbeLengthUnits, groundLayerMask).has_value();
  runtime().log().Info("trying to get unstuck");
  const engine::Vec2 nudge = obstacleAhead ? transform().Up() : Down();
  transform().TranslateWorld(engine::Vec3{nudge * kUnstuckNudgeUnits});
}

void PlayerMovement::KillOtherPlayer(PlayerMovement& otherPlayer, bool killedByBot) {
  // Team mates are turned away before any state changes, so a catch already under way is not
  // disturbed.
  if (PlayerCountManager::instance && PlayerCountManager::instance->isTeamGame && teamID == otherPlayer.teamID) return;
  // An earlier catch of this character that was interrupted must not wake
  // up later and complete this one before its time.
  StopRoutine(catchRoutine_);
  catchRoutine_ = StartRoutine(WaitAndKillOtherPlayer());
  PlaySound(catchSoundTemplate);
  // The victim's loop compares this with itself, and a mismatch sets the victim free.
  playerToKill = otherPlayer;
  // A victim that was catching someone first lets that character go and drops its own timer; only
  // then is it marked as caught.
  otherPlayer.InterruptPlayer();
  // A template without a catching area pulls the victim to the catcher itself.
  otherPlayer.KillThisPlayer(myKillArea ? *myKillArea : entity(), killedByBot);
  PlayState("Player_HitPlayer");
}

engine::Routine PlayerMovement::WaitAndKillOtherPlayer() {
  isHittingSomeone = true;
  canMove = false;
  co_await engine::WaitSeconds(playerKillingTime);

  if (!isFree || !isHittingSomeone) co_return;  // caught or interrupted meanwhile
  // From here the victim's loop would find the hold gone. Nothing below waits, so a living victim
  // reaches CaughtForGood, which stops that loop, before it can take this for a release.
  isHittingSomeone = false;
  canMove = true;
  PlayerMovement* victim = playerToKill.get();
  playerToKill.Reset();
  // A victim that left the arena or was let go meanwhile is no catch. One
  // frozen by the end of the match still is: the catch scores, but the
  // victim is not caught for good.
  if (victim && !victim->isFree) {
    const int victimID = victim->playerID;
    const int points = victim->entity().GetComponent<BotMovement>() ? kBotCatchPoints : kHumanCatchPoints;

    engine::Runtime& rt = runtime();
    if (!plusScoreTextTemplate.empty()) {
      const PlayerColor* color = entity().GetComponent<PlayerColor>();
      ShowCharacterText(rt, plusScoreTextTemplate, transform().Position(), transform().RotationDegrees(),
                        color ? color->myColor : engine::Color::White(), "+" + std::to_string(points));
      if (StatisticsManager::Instance) StatisticsManager::Instance->IncreasePlayerScore(playerID, points);
    }
    if (StatisticsManager* stats = StatisticsManager::Instance.get()) {
      stats->AddListItem(playerID, victimID);
      if (PlayerCountManager::instance && PlayerCountManager::instance->isTeamGame) stats->AddTeamScore(teamID, points);
    }
    if (KillFeedManager* feed = rt.FindFirst<KillFeedManager>()) feed->ShowKillFeed(playerID, victimID);
    if (!victim->isDead) victim->CaughtForGood(*this);
  }
  if (!(DeathManager::instance && DeathManager::instance->gameHasEnded)) PlayState("Player_Run");
}

// Gives up the catch this character is making and frees its victim. canMove is left alone; in
// KillOtherPlayer the following KillThisPlayer turns it off.
void PlayerMovement::InterruptPlayer() {
  if (isHittingSomeone) {
    if (PlayerMovement* held = playerToKill.get()) held->LetPlayerFree();
  }
  StopRoutine(catchRoutine_);
  playerToKill.Reset();
  isHittingSomeone = false;
}

void PlayerMovement::LetPlayerFree() {
  // A dead character stays as it is, so a late release cannot set it running again.
  if (isDead) return;
  if (!isFree) PlaySound(freedSoundTemplate);
  isHittingSomeone = false;
  canMove = true;
  // The victim's loop is not stopped here; it sees this flag on its next pass and ends itself.
  isFree = true;
  MoveToLayer(kRunningPlayerLayer);
  PlayState("Player_Run");
}

// The victim's side of a catch: it is frozen, moved to the caught layer and handed to the pull
// loop. killedByObject is the point it is pulled to.
void PlayerMovement::KillThisPlayer(engine::Entity& killedByObject, bool killedByBot) {
  canMove = false;
  isFree = false;
  PlayState("Player_GetHit");
  MoveToLayer(kCaughtPlayerLayer);
  // A character let free and caught again within one frame still has its
  // earlier loop waiting; it must not pull towards the earlier catcher.
  StopRoutine(caughtRoutine_);
  caughtRoutine_ = StartRoutine(WaitAndKillThisPlayer(killedByObject, killedByBot));
}

// The entity is held as a Ref because the loop spans many frames and the catcher may be destroyed
// in between.
engine::Routine PlayerMovement::WaitAndKillThisPlayer(engine::Ref<engine::Entity> killedByObject, bool /*killedByBot*/) {
  engine::Ref<PlayerMovement> catcher = killedByObject ? killedByObject->GetComponentInParent<PlayerMovement>() : nullptr;
  // What must stay true: a victim is held only while its catcher is
  // catching it. The catcher ends the hold by completing the catch (which
  // ends this loop), by being caught (which lets the victim free) or by
  // leaving the arena (the victim escapes here).
  auto held = [&] {
    const PlayerMovement* by = catcher.get();
    return killedByObject && by && by->isHittingSomeone && by->playerToKill == this && by->entity().ActiveInHierarchy();
  };
  // Time spent in this loop. It does not finish a living victim, which is up to the catcher's own
  // timer; it only ends the loop for a dead one.
  float t = 0.0f;
  while (true) {
    if (isFree) {
      MoveToLayer(kRunningPlayerLayer);
      co_return;
    }
    // Frozen by the end of the match while being caught: never caught for good.
    if (isDead && t >= playerKillingTime) {
      MoveToLayer(kRunningPlayerLayer);
      co_return;
    }
    const float dt = runtime().time().DeltaTime();
    t += dt;
    if (held()) {
      const engine::Vec3 gap = killedByObject->transform().Position() - transform().Position();
      // Closes a share of the gap each frame, so the pull slows as it nears: at 0.02 seconds per
      // frame a gap of 1 unit shrinks by 0.04, then by 0.0384.
      transform().TranslateWorld(engine::Vec3{gap.xy() * (2.0f * dt)});
    } else if (!isDead) {
      // The catcher is gone: the victim runs on.
      canMove = true;
      // The next pass sees this, restores the running layer and ends the loop.
      isFree = true;
      PlaySound(freedSoundTemplate);
      PlayState("Player_Run");
    }
    co_await engine::EndOfFrame();
  }
}

void PlayerMovement::CaughtForGood(const PlayerMovement& catcher) {
  StopRoutine(caughtRoutine_);
  isDead = true;
  engine::Runtime& rt = runtime();
  // The seat's next character is requested with the same 1 second delay after which this one is
  // removed.
  if (DeathManager* match = DeathManager::instance.get()) match->SpawnNewCharacter(playerID, kRespawnDelaySeconds, isBot);
  StartRoutine(DestroyAfter(kRemovalDelaySeconds));
  // The victim takes the catcher's gravity side, and with no speed but canMove on it is left to
  // FallStep until its removal.
  gravitySwitched = catcher.gravitySwitched;
  currentSpeed = 0.0f;
  canMove = true;
  if (!playerHitParticles.empty()) {
    if (engine::Entity* burst = rt.Instantiate(playerHitParticles, transform().Position(), 0.0f)) {
      // The paint takes the victim's colour, and its bubbles leave stains
      // on the side the victim stood.
      const PlayerColor* color = entity().GetComponent<PlayerColor>();
      for (auto* paint : burst->GetComponentsInChildren<engine::ParticleSystem>()) {
        paint->startColor = color ? color->myColor : engine::Color::White();
      }
      for (StainBubble* bubble : burst->GetComponentsInChildren<StainBubble>()) {
        bubble->upDirection = engine::Vec3{transform().Up()};
        if (auto* sprite = bubble->entity().GetComponent<engine::SpriteRenderer>()) {
          sprite->color = color ? color->myColor : engine::Color::White();
        }
      }
    }
  }
  // The seat's button stays off until a new character binds it in Start.
  for (PlayerControlButton* button : rt.FindAll<PlayerControlButton>()) {
    if (button->controlID == playerID) button->DeactivateButton();
  }
  for (PlayerScoreText* label : rt.FindAll<PlayerScoreText>()) {
    if (label->playerID == playerID) label->UpdateScore();
  }
}

engine::Routine PlayerMovement::DestroyAfter(float seconds) {
  co_await engine::WaitSeconds(seconds);
  DestroyPlayer();
}

void PlayerMovement::DestroyPlayer() {
  if (!playerDeathParticles.empty()) runtime().Instantiate(playerDeathParticles, transform().Position(), 0.0f);
  runtime().Destroy(entity());
}

// Each call has its own routine and value, so overlapping boosts end separately: 3 second boosts
// begun at 0 and 2 end at 3 and 5.
void PlayerMovement::AddSpeed(float value, float time) { StartRoutine(AddSpeedAndTakeAwayAgain(value, time)); }

engine::Routine PlayerMovement::AddSpeedAndTakeAwayAgain(float value, float time) {
  BeginSpeedBoost(*this, value);
  co_await engine::WaitSeconds(time);
  EndSpeedBoost(*this, value);
}

void PlayerMovement::AddShieldTime(float time) { StartRoutine(AddShieldTimeAndTakeAwayAgain(time)); }

engine::Routine PlayerMovement::AddShieldTimeAndTakeAwayAgain(float time) {
  BeginShieldBoost(*this, time);
  co_await engine::WaitSeconds(time);
  EndShieldBoost(*this, time);
}

void PlayerMovement::TeleportPlayer(engine::Entity& teleportExit) {
  // A call within 0.5 seconds of the last teleport is dropped, so an exit that is also an entrance
  // cannot send the character straight back.
  if (!canBeTeleported) return;
  canBeTeleported = false;
  transform().SetPosition(teleportExit.transform().Position());
  StartRoutine(WaitAndSetTeleportReady());
}

engine::Routine PlayerMovement::WaitAndSetTeleportReady() {
  co_await engine::WaitSeconds(kTeleportCooldownSeconds);
  canBeTeleported = true;
}

}  // namespace game
