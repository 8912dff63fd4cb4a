#include "game/online/PlayerMovementOnline.h"

#include <algorithm>
#include <optional>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/match/CharacterMotion.h"
#include "game/match/PlayerMovement.h"
#include "game/match/StainBubble.h"
#include "game/online/BotMovement_Online.h"
#include "game/online/ColorManagerOnline.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/NetworkChecks.h"
#include "game/online/OnlineMessages.h"
#include "game/online/PlayerColorOnline.h"
#include "game/online/PlayerControlButtonOnline.h"
#include "game/online/PlayerScoreTextOnline.h"
#include "game/online/ReturnToMenuText.h"
#include "game/services/AdsManager.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game {

namespace {

constexpr float kSwitchLockSeconds = 0.3f;
constexpr float kGroundProbeSpreadUnits = 0.5f;
constexpr float kGroundProbeLengthUnits = 2.5f;
constexpr float kSpeedUpdateSeconds = 1.0f;
// Float step times sum a hair past whole seconds; without the slack the
// broadcast would slip one physics step late.
constexpr float kBroadcastSlackSeconds = 1e-5f;
constexpr float kCatchExtraSeconds = 0.1f;        // the catcher waits this past the catch
constexpr float kRemovalDelaySeconds = 1.0f;
constexpr float kHiddenSeconds = 1.9f;
constexpr float kRespawnSettleSeconds = 0.1f;
constexpr float kSpawnClearanceUnits = 15.0f;
// A decided catch that has not come back by then is given up waiting for.
constexpr double kCatchDecisionWaitSeconds = 2.0;
constexpr int kBotCatchPoints = 1;
constexpr int kHumanCatchPoints = 3;
const engine::Vec3 kHiddenPosition{100.0f, 0.0f, 0.0f};

bool IsMaster() { return net::RoomSession::instance && net::RoomSession::instance->IsMasterClient(); }

}  // namespace

engine::Vec2 PlayerMovementOnline::Down() const { return -transform().Up(); }

bool PlayerMovementOnline::IsBot() const { return entity().GetComponent<BotMovement_Online>() != nullptr; }

void PlayerMovementOnline::PlayState(const char* stateName) {
  if (myAnimator) myAnimator->Play(stateName);
}

void PlayerMovementOnline::Awake() {
  myView_ = entity().GetComponent<net::NetworkView>();
  net::NetworkView* view = myView_.get();
  if (view == nullptr) return;
  view->RegisterRpc(kApplyPlayerID, *this, &PlayerMovementOnline::ApplyPlayerID);
  view->RegisterRpc(kRPCSwitchGravity, *this, &PlayerMovementOnline::RPCSwitchGravity);
  view->RegisterRpc(kRPCSendSpeedUpdate, *this, &PlayerMovementOnline::RPCSendSpeedUpdate);
  view->RegisterRpc(kRPCSendPositionUpdate, *this, &PlayerMovementOnline::RPCSendPositionUpdate);
  view->RegisterRpc(kRPCKillOtherPlayer, *this, &PlayerMovementOnline::RPCKillOtherPlayer);
  view->RegisterRpc(kRPCInterruptPlayer, *this, &PlayerMovementOnline::RPCInterruptPlayer);
  view->RegisterRpc(kRPCLetPlayerFree, *this, &PlayerMovementOnline::RPCLetPlayerFree);
  view->RegisterRpc(kRPCKillPlayerTemporarily, *this, &PlayerMovementOnline::RPCKillPlayerTemporarily);
}

void PlayerMovementOnline::Start() {
  normalSpeed = currentSpeed;
  centerPoint = {0.0f, 0.0f};
  myAnimator = entity().GetComponent<engine::Animator>();
  engine::Runtime& rt = runtime();

  const net::NetworkView* view = myView_.get();
  if (view && view->IsMine() && !view->isRoomObject) {
    if (PlayerControlButtonOnline* button = rt.FindFirst<PlayerControlButtonOnline>()) button->SetPlayerToControl(*this);
  }
  for (PlayerScoreTextOnline* label : rt.FindAll<PlayerScoreTextOnline>()) {
    if (label->playerID != playerID) continue;
    myScoreText = label;
    label->EnableText();
  }
  if (!playerSpawnTextTemplate.empty()) {
    ShowCharacterText(rt, playerSpawnTextTemplate, transform().Position(), 0.0f,
                      ColorManagerOnline::instance ? ColorManagerOnline::instance->GetPlayerColor(playerID)
                                                   : engine::Color::White(),
                      "P" + std::to_string(playerID + 1));
  }
}

void PlayerMovementOnline::FixedUpdate() {
  if (removalDue_ && IsMaster()) {
    net::RoomSession::instance->Destroy(entity());
    return;
  }
  const float stepSeconds = runtime().time().FixedDeltaTime();
  const double now = runtime().time().GameTime();
  if (catchDecidedAt_ >= 0.0 && now - catchDecidedAt_ > kCatchDecisionWaitSeconds) catchDecidedAt_ = -1.0;
  if (IsMaster() && sendSpeedUpdateT > 0.0f) {
    sendSpeedUpdateT -= stepSeconds;
    if (sendSpeedUpdateT <= kBroadcastSlackSeconds && catchDecidedAt_ >= 0.0) {
      sendSpeedUpdateT = kBroadcastSlackSeconds;  // sent as soon as the catch has come back
    } else if (sendSpeedUpdateT <= kBroadcastSlackSeconds) {
      sendSpeedUpdateT = kSpeedUpdateSeconds;
      if (net::NetworkView* view = myView_.get()) {
        view->Rpc(kRPCSendSpeedUpdate, currentSpeed, gravitySwitched, isFree, canMove, isDead);
      }
    }
  }

  isGrounded = FeetOnGround(*this);
  CalculateRotation();
  if (!canMove) return;

  if (!isDead) RunStep(*this, stepSeconds);
  FallStep(*this, stepSeconds);
}

void PlayerMovementOnline::CalculateRotation() {
  const engine::Vec2 position = transform().Position().xy();
  const float towardsCenter = RotationTowardsCenterDegrees(position, centerPoint);
  if (rotateTowardsCenter) transform().SetRotationDegrees(towardsCenter);
  if (!rotateTowardsGround) return;
  if (!isGrounded) {
    transform().SetRotationDegrees(towardsCenter);
    return;
  }
  const engine::Vec2 probe = transform().localScale.y > 0.0f ? Down() : transform().Up();
  const std::optional<engine::Vec2> span = GroundSpan(runtime().physics(), position, transform().Right(), probe,
                                                      kGroundProbeSpreadUnits, kGroundProbeLengthUnits, groundLayerMask);
  if (span) transform().SetRotationDegrees(engine::AngleDegrees(*span));
}

void PlayerMovementOnline::SetPlayerID(int id) {
  if (net::NetworkView* view = myView_.get()) view->Rpc(kApplyPlayerID, id);
}

net::RpcRefusal PlayerMovementOnline::ApplyPlayerID(int id) {
  // The creator sends the seat right after the creation, before anyone else
  // can name the view, so the first one is the creator's.
  if (playerIdApplied_) return "a seat number for a character that has one";
  const net::NetworkView* view = myView_.get();
  if (view && view->isRoomObject) {
    if (id >= 0) return "a bot seat that is not negative";
  } else if (const net::RpcRefusal refusal = netcheck::Seat(id)) {
    return refusal;
  }
  playerID = id;
  playerIdApplied_ = true;
  return net::kAccepted;
}

bool PlayerMovementOnline::GravityCanBeSwitched() const {
  return GravitySwitchAllowed(*this) && gravityCanBeSwitched;
}

void PlayerMovementOnline::SwitchGravity() {
  if (!GravityCanBeSwitched()) return;
  net::NetworkView* view = myView_.get();
  if (view == nullptr || !view->Rpc(kRPCSwitchGravity)) return;
  if (view->IsMine()) StartRoutine(LockGravitySwitch());
}

engine::Routine PlayerMovementOnline::LockGravitySwitch() {
  gravityCanBeSwitched = false;
  co_await engine::WaitSeconds(kSwitchLockSeconds);
  gravityCanBeSwitched = true;
}

net::RpcRefusal PlayerMovementOnline::RPCSwitchGravity() {
  MirrorGravity(*this);
  return net::kAccepted;
}

net::RpcRefusal PlayerMovementOnline::RPCSendSpeedUpdate(float speed, bool gravitySwi, bool iFree, bool iCanMove,
                                                      bool iDead) {
  if (const net::RpcRefusal refusal = netcheck::Speed(speed)) return refusal;
  gravitySwitched = gravitySwi;
  currentSpeed = speed;
  isFree = iFree;
  canMove = iCanMove;
  isDead = iDead;
  return net::kAccepted;
}

net::RpcRefusal PlayerMovementOnline::RPCSendPositionUpdate(engine::Vec3 pos, engine::Quat rot, engine::Vec3 scal) {
  if (const net::RpcRefusal refusal = netcheck::Position(pos)) return refusal;
  if (const net::RpcRefusal refusal = netcheck::Rotation(rot)) return refusal;
  if (const net::RpcRefusal refusal = netcheck::Scale(scal)) return refusal;
  transform().SetPosition(pos);
  transform().SetRotation(rot);
  transform().localScale = scal;
  return net::kAccepted;
}

engine::Routine PlayerMovementOnline::AddSpeedAndTakeAwayAgain(float value, float time) {
  BeginSpeedBoost(*this, value);
  co_await engine::WaitSeconds(time);
  EndSpeedBoost(*this, value);
}

engine::Routine PlayerMovementOnline::AddShieldTimeAndTakeAwayAgain(float time) {
  BeginShieldBoost(*this, time);
  co_await engine::WaitSeconds(time);
  EndShieldBoost(*this, time);
}

void PlayerMovementOnline::KillOtherPlayer(int victimPlayerID, bool killedByBot) {
  net::NetworkView* view = myView_.get();
  if (!view || !view->Rpc(kRPCKillOtherPlayer, victimPlayerID, killedByBot)) return;
  const double now = runtime().time().GameTime();
  catchDecidedAt_ = now;
  for (PlayerMovementOnline* character : runtime().FindAll<PlayerMovementOnline>()) {
    if (character->playerID == victimPlayerID && character != this) character->catchDecidedAt_ = now;
  }
}

net::RpcRefusal PlayerMovementOnline::RPCKillOtherPlayer(int victimPlayerID, bool killedByBot) {
  // An earlier catch of this character that was interrupted must not wake
  // up later and complete this one before its time.
  StopRoutine(catchRoutine_);
  catchRoutine_ = StartRoutine(WaitAndKillOtherPlayer());
  catchDecidedAt_ = -1.0;
  PlayerMovementOnline* victim = nullptr;
  for (PlayerMovementOnline* character : runtime().FindAll<PlayerMovementOnline>()) {
    // A seat shared by mistake never makes a character catch itself.
    if (character->playerID == victimPlayerID && character != this) {
      victim = character;
      character->catchDecidedAt_ = -1.0;
    }
  }
  if (victim) {
    playerToKill = victim;
    victim->InterruptPlayer();
    victim->KillThisPlayer(myKillArea ? *myKillArea : entity(), killedByBot);
  }
  PlayState("Player_HitPlayer");
  return net::kAccepted;
}

engine::Routine PlayerMovementOnline::WaitAndKillOtherPlayer() {
  isHittingSomeone = true;
  canMove = false;
  co_await engine::WaitSeconds(playerKillingTime + kCatchExtraSeconds);
  if (!isFree || !isHittingSomeone) co_return;  // caught or interrupted meanwhile
  isHittingSomeone = false;
  canMove = true;
  PlayerMovementOnline* victim = playerToKill.get();
  playerToKill.Reset();
  // A victim that left the room or was let go meanwhile is no catch.
  if (victim && !victim->isFree) {
    const int points = victim->IsBot() ? kBotCatchPoints : kHumanCatchPoints;
    if (!plusScoreTextTemplate.empty()) {
      const PlayerColorOnline* color = entity().GetComponent<PlayerColorOnline>();
      ShowCharacterText(runtime(), plusScoreTextTemplate, transform().Position(), transform().RotationDegrees(),
                        color ? color->myColor : engine::Color::White(), "+" + std::to_string(points));
      if (DeathManagerOnline* match = DeathManagerOnline::instance.get()) match->RPCIncreasePlayerScore(playerID, points);
    }
    if (!victim->isDead) victim->CaughtForGood(*this);
  }
  PlayState("Player_Run");
}

void PlayerMovementOnline::InterruptPlayer() {
  if (net::NetworkView* view = myView_.get()) view->Rpc(kRPCInterruptPlayer);
}

net::RpcRefusal PlayerMovementOnline::RPCInterruptPlayer() {
  // Another device interrupts a character only after it has played the same
  // catch, so the character is held here too, unless it has been let go
  // again since: then the interruption is late, and it must not end a catch
  // the character has started meanwhile.
  const net::NetworkView* view = myView_.get();
  if (view && !view->CurrentCall().local && isFree) return net::kAccepted;
  if (isHittingSomeone) {
    if (PlayerMovementOnline* held = playerToKill.get()) held->LetPlayerFree();
  }
  StopRoutine(catchRoutine_);
  playerToKill.Reset();
  isHittingSomeone = false;
  return net::kAccepted;
}

void PlayerMovementOnline::LetPlayerFree() {
  if (!IsMaster()) return;
  if (net::NetworkView* view = myView_.get()) view->Rpc(kRPCLetPlayerFree);
}

net::RpcRefusal PlayerMovementOnline::RPCLetPlayerFree() {
  if (isDead) return net::kAccepted;
  isHittingSomeone = false;
  canMove = true;
  isFree = true;
  entity().SetLayer(kRunningPlayerLayer);
  PlayState("Player_Run");
  return net::kAccepted;
}

void PlayerMovementOnline::KillThisPlayer(engine::Entity& killedByObject, bool /*killedByBot*/) {
  canMove = false;
  isFree = false;
  PlayState("Player_GetHit");
  entity().SetLayer(kCaughtPlayerLayer);
  // A character let free and caught again within one frame still has its
  // earlier loop waiting; it must not pull towards the earlier catcher.
  StopRoutine(caughtRoutine_);
  caughtRoutine_ = StartRoutine(WaitAndKillThisPlayer(killedByObject));
}

engine::Routine PlayerMovementOnline::WaitAndKillThisPlayer(engine::Ref<engine::Entity> killedByObject) {
  engine::Ref<PlayerMovementOnline> catcher =
      killedByObject ? killedByObject->GetComponentInParent<PlayerMovementOnline>() : nullptr;
  // What must stay true: a victim is held only while its catcher is
  // catching it. The catcher ends the hold by completing the catch (which
  // ends this loop), by being caught (which lets the victim free) or by
  // leaving the room (the victim escapes here).
  auto held = [&] {
    const PlayerMovementOnline* by = catcher.get();
    return killedByObject && by && by->isHittingSomeone && by->playerToKill == this && by->entity().ActiveInHierarchy();
  };
  float t = 0.0f;
  while (true) {
    if (isFree) {
      entity().SetLayer(kRunningPlayerLayer);
      co_return;
    }
    // Stopped by the end of the match while being caught: never caught for good.
    if (isDead && t >= playerKillingTime) {
      entity().SetLayer(kRunningPlayerLayer);
      co_return;
    }
    const float dt = runtime().time().DeltaTime();
    t += dt;
    if (held()) {
      const engine::Vec3 gap = killedByObject->transform().Position() - transform().Position();
      transform().TranslateWorld(engine::Vec3{gap.xy() * (dt * 2.0f)});
    } else if (!isDead) {
      // The catcher is gone: the victim runs on.
      canMove = true;
      isFree = true;
      PlayState("Player_Run");
    }
    co_await engine::EndOfFrame();
  }
}

void PlayerMovementOnline::CaughtForGood(const PlayerMovementOnline& catcher) {
  StopRoutine(caughtRoutine_);
  // The character stays on the caught layer.
  isDead = true;
  engine::Runtime& rt = runtime();
  if (DeathManagerOnline* match = DeathManagerOnline::instance.get(); match && !IsBot()) {
    match->DecreasePlayerLife(playerID);
  }
  StartRoutine(DestroyAfter(kRemovalDelaySeconds));
  gravitySwitched = catcher.gravitySwitched;
  currentSpeed = 0.0f;
  canMove = true;
  if (!playerHitParticles.empty()) {
    if (engine::Entity* burst = rt.Instantiate(playerHitParticles, transform().Position(), 0.0f)) {
      const PlayerColorOnline* color = entity().GetComponent<PlayerColorOnline>();
      for (StainBubble* bubble : burst->GetComponentsInChildren<StainBubble>()) {
        bubble->upDirection = engine::Vec3{transform().Up()};
        if (auto* sprite = bubble->entity().GetComponent<engine::SpriteRenderer>()) {
          sprite->color = color ? color->myColor : engine::Color::White();
        }
      }
    }
  }
  for (PlayerScoreTextOnline* label : rt.FindAll<PlayerScoreTextOnline>()) {
    if (label->playerID == playerID) label->UpdateScore();
  }
}

engine::Routine PlayerMovementOnline::DestroyAfter(float seconds) {
  co_await engine::WaitSeconds(seconds);
  DestroyPlayer();
}

void PlayerMovementOnline::DestroyPlayer() {
  engine::Runtime& rt = runtime();
  if (!playerDeathParticles.empty()) rt.Instantiate(playerDeathParticles, transform().Position(), 0.0f);
  if (IsBot()) {
    // A bot belongs to the room: the master client removes it everywhere.
    removalDue_ = true;
    if (IsMaster()) net::RoomSession::instance->Destroy(entity());
    return;
  }
  if (net::NetworkView* view = myView_.get()) view->Rpc(kRPCKillPlayerTemporarily);
}

net::RpcRefusal PlayerMovementOnline::RPCKillPlayerTemporarily() {
  // Every device sends this a second after it saw the death; a device that
  // joined later gets it from the room's buffer and hides the character too.
  const net::NetworkView* view = myView_.get();
  const bool replayed = view && view->CurrentCall().replayed;
  if (!replayed && !isDead && !hidden_) return "a character that was not caught";
  // From the room's buffer, the death of a character whose seat still has
  // lives is long over: it has come back since, and hiding it again would
  // leave this device two seconds behind everyone else.
  const DeathManagerOnline* match = DeathManagerOnline::instance.get();
  if (replayed && match && match->GetPlayerLives(playerID) > 0) return net::kAccepted;
  // Every device sends one per death, and every device gets them in the
  // same order: the first hides and brings back the character; the others,
  // run as well, would bring it back a second time, undoing a catch that
  // came in between and moving it on again.
  if (hidden_) return net::kAccepted;
  StartRoutine(KillWaitAndRespawn());
  return net::kAccepted;
}

void PlayerMovementOnline::SetRenderersEnabled(bool enabled) {
  for (engine::SpriteRenderer* sprite : entity().GetComponentsInChildren<engine::SpriteRenderer>()) {
    sprite->SetEnabled(enabled);
  }
  for (engine::ParticleSystem* particles : entity().GetComponentsInChildren<engine::ParticleSystem>()) {
    particles->SetEnabled(enabled);
  }
}

engine::Routine PlayerMovementOnline::KillWaitAndRespawn() {
  hidden_ = true;
  transform().SetPosition(kHiddenPosition);
  SetRenderersEnabled(false);
  isFree = false;
  gravityMoveSpeed = 0.0f;
  canMove = false;
  co_await engine::WaitSeconds(kHiddenSeconds);

  DeathManagerOnline* match = DeathManagerOnline::instance.get();
  if (IsMaster() && match && match->GetPlayerLives(playerID) > 0) {
    const std::vector<engine::Entity*> candidates = match->GetFurthestSpawnpoints(1, kSpawnClearanceUnits);
    if (!candidates.empty()) {
      engine::Entity* spawn = candidates[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(candidates.size())))];
      transform().SetPosition(spawn->transform().Position());
      transform().SetRotationDegrees(0.0f);
      transform().localScale = {1.0f, 1.0f, 1.0f};
      if (net::NetworkView* view = myView_.get()) {
        view->Rpc(kRPCSendPositionUpdate, transform().Position(), transform().Rotation(), transform().localScale);
      }
    }
  }
  co_await engine::WaitSeconds(kRespawnSettleSeconds);

  match = DeathManagerOnline::instance.get();
  const int lives = match ? match->GetPlayerLives(playerID) : 0;
  const net::NetworkView* view = myView_.get();
  if (view && view->IsMine() && !view->isRoomObject && lives <= 0) ShowEndScore();
  if (lives <= 0) co_return;  // out: stays hidden and still

  SetRenderersEnabled(true);
  transform().SetRotationDegrees(0.0f);
  gravityMoveSpeed = 0.0f;
  canMove = true;
  isFree = true;
  isDead = false;
  isHittingSomeone = false;
  gravitySwitched = false;
  currentSpeed = normalSpeed;
  entity().SetLayer(kRunningPlayerLayer);
  PlayState("Player_Run");
  hidden_ = false;
}

void PlayerMovementOnline::ShowEndScore() {
  engine::Runtime& rt = runtime();
  if (PlayerControlButtonOnline* button = rt.FindFirst<PlayerControlButtonOnline>()) button->DeactivateButton();
  for (engine::Entity* panel : rt.FindWithTag("EndscorePanel")) {
    if (auto* animator = panel->GetComponent<engine::Animator>()) animator->SetBool("isOpen", true);
  }
  if (engine::Entity* text = rt.FindByName("EndscoreText")) {
    if (auto* label = text->GetComponent<engine::TextLabel>()) {
      const DeathManagerOnline* match = DeathManagerOnline::instance.get();
      const int score = match ? match->GetPlayerScore(playerID) : 0;
      label->text = "You scored " + std::to_string(score) + " points!";
    }
  }
  if (ReturnToMenuText* countdown = rt.FindFirst<ReturnToMenuText>()) countdown->StartCountdown();
  StartRoutine(WaitAndShowInterstitial());
}

engine::Routine PlayerMovementOnline::WaitAndShowInterstitial() {
  // A player who is out sees the score first; the ad comes while the way
  // back to the menu counts down.
  co_await engine::WaitSeconds(2.0f);
  if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial();
}

}  // namespace game
