/*
 * Shows the game's own full-screen ad and runs it from opening to a single report of how it ended.
 * BuildHouseAdCard makes the entities, wires the buttons and lays out the first frame; after that
 * Update advances one clock, elapsedSeconds_, from which the buttons, countdown, bar and animation
 * are all worked out. A button, a preset result or the destruction of the entity ends the card.
 * The ended_ flag lets just the first of these reach onClosed.
 */
#include "services/ads/HouseAdCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalLayer.h"

namespace services {

namespace {

using engine::Color;
using engine::Vec2;

// The card is laid out on the overlay's reference screen, 1920 by 1080
// points, above everything a scene draws.
constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
// The parts add a small offset to this: backdrop 0, panel 1, arena 2, bars and texts 3, runners 5
// to 7, buttons 20 and 21.
constexpr int kOrder = 5000;

// The little arena inside the card.
constexpr float kArenaLeft = 410.0f;
// The arena spans 410 to 1510, centred on 960. Some parts are placed from kArenaLeft and others
// from half the screen width, so left edge and width must change together.
constexpr float kArenaWidth = 1100.0f;
// The title's place, clear of the badge line above it.
constexpr float kTitleY = 815.0f;
constexpr float kArenaCentreY = 560.0f;
constexpr float kArenaHeight = 300.0f;
constexpr float kBarHeight = 24.0f;
constexpr float kRunnerSize = 70.0f;
constexpr float kRunnerPointsPerSecond = 260.0f;
// Must stay below the shortest time between flips, 0.9 seconds for the first runner, or a runner
// would jump before it reached the other side.
constexpr float kFlipSeconds = 0.35f;  // from one surface to the other
constexpr float kIntroSeconds = 0.3f;
constexpr float kIntroDropPoints = 60.0f;
constexpr float kTitlePoints = 120.0f;

const Color kBackdrop{0.03f, 0.03f, 0.06f, 0.94f};
const Color kPanel{0.16f, 0.15f, 0.26f, 1.0f};
const Color kArena{0.09f, 0.10f, 0.15f, 1.0f};
const Color kSlate{0.42f, 0.46f, 0.55f, 1.0f};
const Color kSand{0.78f, 0.68f, 0.50f, 1.0f};
const Color kTitle{1.0f, 0.82f, 0.25f, 1.0f};
const Color kText{0.93f, 0.93f, 0.97f, 1.0f};
const Color kButton{0.30f, 0.62f, 1.0f, 1.0f};
const Color kDark{0.05f, 0.05f, 0.08f, 1.0f};
// Four of the seat colours.
const Color kRunnerColors[] = {{1.0f, 0.30f, 0.30f, 1.0f}, {0.30f, 0.65f, 1.0f, 1.0f}, {1.0f, 0.82f, 0.25f, 1.0f},
                               {0.36f, 0.90f, 0.36f, 1.0f}};

engine::Entity& Child(engine::Runtime& rt, engine::Entity& parent, const char* name) {
  engine::Entity& e = rt.CreateEntity(name);
  e.SetParent(&parent);
  return e;
}

// Positions are centres on the reference screen, not offsets from the parent; the parent only
// groups the parts.
engine::Image& Box(engine::Runtime& rt, engine::Entity& parent, const char* name, Vec2 centre, Vec2 size, Color color,
                   int orderAbove, const char* picture = "") {
  auto& image = Child(rt, parent, name).AddComponent<engine::Image>();
  image.rect = {centre, size};
  image.color = color;
  image.image = picture;
  image.sortingOrder = kOrder + orderAbove;
  return image;
}

engine::TextLabel& Text(engine::Runtime& rt, engine::Entity& parent, const char* name, Vec2 at, float points,
                        const std::string& text, Color color, int orderAbove) {
  engine::Entity& e = Child(rt, parent, name);
  e.transform().localPosition = engine::Vec3{at};
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.fontSize = points;
  label.text = text;
  label.color = color;
  label.sortingOrder = kOrder + orderAbove;
  return label;
}

engine::Button& CardButton(engine::Runtime& rt, engine::Entity& parent, const char* name, Vec2 at, const std::string& text) {
  engine::Image& plate = Box(rt, parent, name, at, {240.0f, 84.0f}, kButton, 20);
  Text(rt, plate.entity(), "Label", at, 44.0f, text, kText, 21);
  // Starts hidden, label included, until RefreshControls finds that its time has come.
  plate.entity().SetActive(false);
  auto& button = plate.entity().AddComponent<engine::Button>();
  // A keyboard or a pad lands on it as soon as it shows.
  button.focusPriority = 1000;
  return button;
}

// Eases from 0 to 1 with a flat start and end: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp
// lets callers pass times long past the end of a movement.
float Smooth(float t) {
  const float u = std::clamp(t, 0.0f, 1.0f);
  return u * u * (3.0f - 2.0f * u);
}

}  // namespace

float HouseAdCard::SecondsLeft() const { return std::max(0.0f, videoSeconds - elapsedSeconds_); }

// With 5 and 10 seconds, skipping is open from 5 up to but not including 10, where CanClose takes
// over. The two are never true together, so both buttons can share one place. If skipAfterSeconds
// is not below videoSeconds, the player can never skip.
bool HouseAdCard::CanSkip() const { return !ended_ && elapsedSeconds_ >= skipAfterSeconds && elapsedSeconds_ < videoSeconds; }

bool HouseAdCard::CanClose() const { return !ended_ && elapsedSeconds_ >= videoSeconds; }

void HouseAdCard::Skip() {
  if (CanSkip()) End(ShowResult::Skipped);
}

void HouseAdCard::Close() {
  if (CanClose()) End(ShowResult::Finished);
}

void HouseAdCard::Update() {
  if (ended_) return;
  // Unscaled time keeps the countdown in real seconds while the game's own time is slowed or
  // stopped.
  elapsedSeconds_ += runtime().time().UnscaledDeltaTime();
  // The preset results close the card without a press. Player and Failed match neither test and
  // run on until a button ends the card.
  if (result == HouseAdResult::Finished && elapsedSeconds_ >= videoSeconds) {
    End(ShowResult::Finished);
    return;
  }
  // The smaller of the two times counts, so a skip time of 600 on a 10-second card closes it at
  // 10. It calls End directly because CanSkip is already false at that point.
  if (result == HouseAdResult::Skipped && elapsedSeconds_ >= std::min(skipAfterSeconds, videoSeconds)) {
    End(ShowResult::Skipped);
    return;
  }
  RefreshControls();
  Animate();
}

void HouseAdCard::RefreshControls() {
  if (skipButton) skipButton->entity().SetActive(CanSkip());
  if (closeButton) closeButton->entity().SetActive(CanClose());
  if (countdownText) {
    // Rounding up shows 10 for 9.2 seconds left and 1 for 0.1, so the closing text appears only
    // when the time is really up, together with the close button.
    const int left = static_cast<int>(std::ceil(SecondsLeft()));
    if (left > 0) {
      countdownText->text = (kind == HouseAdKind::RewardedVideo ? "Reward in " : "Ad ends in ") + std::to_string(left);
    } else {
      countdownText->text = kind == HouseAdKind::RewardedVideo ? "Reward earned!" : "Thanks for watching";
    }
  }
  if (progressBar) {
    // The lower limit avoids a division by zero for a card of no length. As position is the
    // centre, the bar moves while it grows: at 2.5 of 10 seconds it is 275 wide and centred on
    // 547.5, which keeps its left edge at 410.
    const float width = kArenaWidth * std::clamp(elapsedSeconds_ / std::max(videoSeconds, 0.001f), 0.0f, 1.0f);
    progressBar->rect.size.x = width;
    progressBar->rect.position.x = kArenaLeft + width / 2.0f;
  }
}

void HouseAdCard::Animate() {
  const float t = elapsedSeconds_;
  // The card rises into place as it opens.
  const float drop = (1.0f - Smooth(t / kIntroSeconds)) * kIntroDropPoints;
  if (title) {
    // Swells and shrinks by 4 % every 1.2 seconds, between 115.2 and 124.8 points.
    title->fontSize = kTitlePoints * (1.0f + 0.04f * std::sin(t * 2.0f * 3.14159265f / 1.2f));
    title->entity().transform().localPosition.y = kTitleY - drop;
  }
  // The heights at which a runner's centre rests against a bar: 469 on the floor, 651 on the
  // ceiling.
  const float floorY = kArenaCentreY - kArenaHeight / 2 + kBarHeight + kRunnerSize / 2;
  const float ceilingY = kArenaCentreY + kArenaHeight / 2 - kBarHeight - kRunnerSize / 2;
  // One runner's width is taken off so that the body stays inside the arena at both ends. That
  // leaves 1030 points, about four seconds a lap, after which fmod puts the runner back at the
  // left.
  const float trackWidth = kArenaWidth - kRunnerSize;
  for (const Runner& runner : runners) {
    engine::Entity* body = runner.body.get();
    if (!body) continue;
    const float along = std::fmod(runner.phase + t * kRunnerPointsPerSecond / trackWidth, 1.0f);
    const float x = kArenaLeft + kRunnerSize / 2 + along * trackWidth;
    // Each runner flips between floor and ceiling on its own beat.
    const float beats = t / runner.flipEverySeconds + runner.phase * 3.0f;
    // Even beats head for the floor, odd ones for the ceiling. The second runner (phase 0.25, a
    // flip every 1.25 seconds) starts at beat 0.75, resting on the floor, and sets off upwards
    // after about 0.31 seconds.
    const int beat = static_cast<int>(std::floor(beats));
    const float sinceFlip = (beats - static_cast<float>(beat)) * runner.flipEverySeconds;
    const bool onCeiling = beat % 2 == 1;
    const float from = onCeiling ? floorY : ceilingY;
    const float to = onCeiling ? ceilingY : floorY;
    const float y = from + (to - from) * Smooth(sinceFlip / kFlipSeconds) - drop;
    const float up = onCeiling ? -1.0f : 1.0f;  // the eyes sit towards the runner's own "up"
    std::vector<engine::Image*> parts = body->GetComponentsInChildren<engine::Image>();
    // The body, then each eye's white and pupil, as built.
    static const Vec2 kOffsets[] = {{0, 0}, {16, 12}, {20, 12}, {-4, 14}, {0, 14}};
    // Images and offsets are paired by index alone, so this table and the order in which the eyes
    // are built must change together. The size test leaves images beyond the fifth where they are.
    for (size_t i = 0; i < parts.size() && i < std::size(kOffsets); ++i) {
      parts[i]->rect.position = {x + kOffsets[i].x, y + kOffsets[i].y * up};
    }
  }
}

void HouseAdCard::End(ShowResult how) {
  if (ended_) return;
  // Set before the callback and the destruction, so that a call to Skip or Close from the
  // callback, or OnDestroy afterwards, does not report again.
  ended_ = true;
  if (onClosed) {
    // Moved to a local first, so the function being run is not the member, which the callback
    // might replace. Clearing is explicit because a moved-from std::function has no specified
    // content.
    auto report = std::move(onClosed);
    onClosed = nullptr;
    report(how);
  }
  runtime().Destroy(entity());
}

// Covers a card destroyed without End: whoever waits for the result still gets one, Failed. After
// End the flag is already set and nothing is reported.
void HouseAdCard::OnDestroy() {
  if (ended_) return;
  ended_ = true;
  if (onClosed) {
    auto report = std::move(onClosed);
    onClosed = nullptr;
    report(ShowResult::Failed);
  }
}

HouseAdCard& BuildHouseAdCard(engine::Runtime& rt, HouseAdKind kind, const HouseAdSettings& settings,
                              std::function<void(ShowResult)> onClosed) {
  engine::Runtime::CreationBatch batch(rt);
  engine::Entity& root = rt.CreateEntity("HouseAdCard");
  rt.MarkDontDestroyOnLoad(root);
  // The backdrop takes every press that misses the card's own buttons.
  auto& backdrop = root.AddComponent<engine::Image>();
  // Beyond the reference screen: a window of another shape shows more of
  // the world round it, and the backdrop covers that too.
  backdrop.rect = {{kScreenWidth / 2, kScreenHeight / 2}, {kScreenWidth * 4, kScreenHeight * 4}};
  backdrop.color = kBackdrop;
  backdrop.sortingOrder = kOrder;
  backdrop.cornerPoints = 0.0f;
  // It has no click handler, so a press on it does nothing. Its focus priority lies below the 1000
  // of the card's buttons.
  root.AddComponent<engine::Button>().focusPriority = -1;
  // Nothing beneath takes the pointer or the focus while the card is up.
  root.AddComponent<engine::ModalLayer>().sortingOrder = kOrder;

  // The settings are copied into the card, so the caller's struct may go away once this returns.
  auto& card = root.AddComponent<HouseAdCard>();
  card.kind = kind;
  card.videoSeconds = settings.videoSeconds;
  card.skipAfterSeconds = settings.skipAfterSeconds;
  card.result = settings.result;
  card.onClosed = std::move(onClosed);

  Box(rt, root, "Panel", {kScreenWidth / 2, kScreenHeight / 2}, {1280.0f, 840.0f}, kPanel, 1);
  Text(rt, root, "Badge", {400.0f, 925.0f}, 34.0f, "AD", kSand, 3);
  // Only the parts that change later are kept in the card; the panel, badge, bars and taglines
  // stay as built here.
  card.title = Text(rt, root, "Title", {kScreenWidth / 2, kTitleY}, kTitlePoints, "GRAVITAG", kTitle, 3);
  card.countdownText = Text(rt, root, "Countdown", {1370.0f, 925.0f}, 38.0f, "", kText, 3);

  Box(rt, root, "Arena", {kScreenWidth / 2, kArenaCentreY}, {kArenaWidth, kArenaHeight}, kArena, 2);
  Box(rt, root, "Floor", {kScreenWidth / 2, kArenaCentreY - kArenaHeight / 2 + kBarHeight / 2}, {kArenaWidth, kBarHeight},
      kSand, 3);
  Box(rt, root, "Ceiling", {kScreenWidth / 2, kArenaCentreY + kArenaHeight / 2 - kBarHeight / 2}, {kArenaWidth, kBarHeight},
      kSlate, 3);
  for (size_t i = 0; i < std::size(kRunnerColors); ++i) {
    // The runners and their eyes are created at the origin; the Animate call at the end puts them
    // in place.
    engine::Image& body = Box(rt, root, "Runner", {0, 0}, {kRunnerSize, kRunnerSize}, kRunnerColors[i], 5, "disc");
    // The characters' dark rim, about 8 % of their size.
    body.outlinePoints = kRunnerSize * 0.08f;
    for (int eye = 0; eye < 2; ++eye) {
      Box(rt, body.entity(), "EyeWhite", {0, 0}, {24.0f, 24.0f}, Color::White(), 6, "disc");
      Box(rt, body.entity(), "Pupil", {0, 0}, {11.0f, 11.0f}, kDark, 7, "disc");
    }
    // Phases of 0, 0.25, 0.5 and 0.75 spread the runners along the track, and flips every 0.9,
    // 1.25, 1.6 and 1.95 seconds keep them out of step. Animate divides by the flip time, so it
    // must not be zero.
    card.runners.push_back({body.entity(), static_cast<float>(i) / std::size(kRunnerColors), 0.9f + 0.35f * static_cast<float>(i)});
  }

  Text(rt, root, "Tagline", {kScreenWidth / 2, 350.0f}, 46.0f, "One button. Flip gravity. Catch your friends!", kText, 3);
  Text(rt, root, "Subline", {kScreenWidth / 2, 292.0f}, 32.0f,
       kind == HouseAdKind::RewardedVideo ? "Watch to the end for your reward" : "Up to ten players on one screen, or online",
       kSand, 3);
  Box(rt, root, "ProgressTrack", {kScreenWidth / 2, 245.0f}, {kArenaWidth, 10.0f}, kArena, 2);
  card.progressBar = Box(rt, root, "Progress", {kArenaLeft, 245.0f}, {0.0f, 10.0f}, kTitle, 3);

  // The click handlers hold this handle and test it, so a click that comes after the card is gone
  // does nothing.
  engine::Ref<HouseAdCard> handle = card;
  engine::Button& skip = CardButton(rt, root, "SkipButton", {1380.0f, 180.0f}, "Skip");
  skip.onClick.Add([handle] {
    if (handle) handle->Skip();
  });
  engine::Button& close = CardButton(rt, root, "CloseButton", {1380.0f, 180.0f}, "Close");
  close.onClick.Add([handle] {
    if (handle) handle->Close();
  });
  card.skipButton = skip;
  card.closeButton = close;
  // Both calls use the members assigned above, so they come last. They give the countdown its text
  // and the runners their places before the first Update.
  card.RefreshControls();
  card.Animate();
  return card;
}

}  // namespace services
