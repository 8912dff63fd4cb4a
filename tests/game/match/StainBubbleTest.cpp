/*
 * Follows paint bubbles from burst to landing: their flight, the surface they mark, the colour
 * they carry and the burst a caught character leaves. Bubble makes a single one through the same
 * content function as the burst template and overrides its direction, stain template and colour. A
 * landed bubble is removed and its stain ends up as an entry in ArenaPaint's list, so the tests
 * look there and not for stain entities.
 */
#include "game/match/StainBubble.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/behaviours/ScreenShaker.h"
#include "game/match/ArenaPaint.h"
#include "game/match/StainLayer.h"
#include "game/menu/PlayerColor.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

// Set on the bubble's sprite and expected on the finished stain, which shows that the colour
// travels the whole way.
const engine::Color kPaint{0.9f, 0.2f, 0.4f, 1.0f};

// One bubble as the burst template makes it, at `at`, flying off along `up`.
StainBubble& Bubble(MatchFixture& f, Vec2 at, Vec2 up, std::string stainTemplate = content::kStainTemplate) {
  // Direction, stain template and colour are replaced while the batch is open, so the template's
  // own values are gone before it closes.
  engine::Runtime::CreationBatch batch(f.runtime);
  engine::Entity& burst = f.runtime.CreateEntity("burst");
  burst.transform().localPosition = engine::Vec3{at};
  content::AddPaintBubbles(f.runtime, burst, 1);
  StainBubble* bubble = burst.GetComponentInChildren<StainBubble>();
  bubble->upDirection = engine::Vec3{up};
  bubble->stainTemplate = std::move(stainTemplate);
  bubble->entity().GetComponent<engine::SpriteRenderer>()->color = kPaint;
  return *bubble;
}

// The stains that landed on the test arena (each is paint of its part now).
const std::vector<PaintStain>& Stains(MatchFixture& f) { return f.runtime.FindFirst<ArenaPaint>()->stains; }

TEST(StainBubble, FliesOffAlongItsUpDirectionFallsBackAndLeavesAStainOnThePartItHits) {
  MatchFixture f;
  // Above the test arena's floor (y = -9), flying up, pulled back down.
  StainBubble& bubble = Bubble(f, {-8.0f, -8.0f}, {0.0f, 1.0f});
  // The bubble is destroyed on landing, after which the plain reference must not be touched; this
  // handle turns false instead.
  engine::Ref<engine::Entity> bubbleEntity = bubble.entity();
  float highest = -8.0f;
  // The condition also records the peak height, since the bubble can no longer be asked once the
  // wait ends.
  ASSERT_TRUE(f.FramesUntil([&] {
    if (bubbleEntity) highest = std::max(highest, bubbleEntity->transform().Position().y);
    return !bubbleEntity;
  }, 2.0f)) << "it lands and is removed";
  // It starts at -8, so a peak above -7.5 means a rise of more than half a unit, and one below -4
  // means gravity turned it round.
  EXPECT_GT(highest, -7.5f) << "it rose first";
  EXPECT_LT(highest, -4.0f) << "and was pulled back";

  const auto& stains = Stains(f);
  ASSERT_EQ(stains.size(), 1u);
  const PaintStain& stain = stains.front();
  ASSERT_TRUE(stain.surface);
  EXPECT_EQ(stain.surface->tag, "Arena") << "on the part it hit, so it moves with it";
  // The stain is stored in the part's local space; converting it back to world space should give
  // the floor's height of -9.
  EXPECT_NEAR(stain.surface->transform().TransformPoint(stain.localPosition).y, -9.0f, 0.05f)
      << "on the floor's surface, where the bubble met it";
  EXPECT_EQ(stain.color, kPaint);
  EXPECT_TRUE(f.runtime.FindAll<StainLayer>().empty()) << "no stain entity is left";
}

TEST(StainBubble, WithoutAStainTemplateItOnlyBurstsAndItIgnoresPartsThatTakeNoPaint) {
  MatchFixture f;
  {
    // A solid that is not tagged "Arena", between the bubble and the floor.
    engine::Runtime::CreationBatch batch(f.runtime);
    // On the arena's layer but without its tag, so only the tag can tell it from paintable parts.
    // It spans y = -7.25 to -6.75, right below the second bubble's start at -6.
    engine::Entity& glass = f.runtime.CreateEntity("glass");
    glass.SetLayer(kArenaLayer);
    glass.transform().localPosition = {8.0f, -7.0f, 0.0f};
    glass.AddComponent<engine::BoxCollider>().size = {4.0f, 0.5f};
  }
  StainBubble& plain = Bubble(f, {-8.0f, -8.0f}, {0.0f, -1.0f}, "");
  engine::Ref<engine::Entity> plainEntity = plain.entity();
  StainBubble& through = Bubble(f, {8.0f, -6.0f}, {0.0f, -1.0f});
  engine::Ref<engine::Entity> throughEntity = through.entity();
  // Long enough for both bubbles to reach the floor and be removed.
  f.Seconds(1.0f);
  EXPECT_FALSE(plainEntity) << "burst on the floor";
  EXPECT_FALSE(throughEntity);
  const auto& stains = Stains(f);
  ASSERT_EQ(stains.size(), 1u) << "only the second leaves paint";
  ASSERT_TRUE(stains.front().surface);
  // The bubble met the glass first, so a stain on another part means it passed through.
  EXPECT_NE(stains.front().surface->name, "glass");
}

TEST(StainBubble, ACaughtCharacterBurstsInItsColourAlongItsUpAxisAndTheScreenShakes) {
  MatchFixture::Options options;
  options.matchController = true;
  MatchFixture f(options);
  // Seats are prepared before the characters are dropped, as the catch is handled by a match with
  // a controller.
  f.PrepareSeats(4, 3);
  ScreenShaker& camera = f.runtime.CreateEntity(content::kCameraName).AddComponent<ScreenShaker>();
  PlayerMovement& catcher = f.Drop(0, MatchFixture::Parking(0));
  PlayerMovement& victim = f.Drop(1, MatchFixture::Parking(1));
  f.Frames(1);
  MatchFixture::LineUp(catcher, {-12.0f, 6.0f});
  // The victim starts 0.9 units ahead of the catcher at the same height.
  MatchFixture::LineUp(victim, {-11.1f, 6.0f});
  // Turning by 30 degrees makes its up axis about (-0.5, 0.87), so the burst direction is tested
  // against a tilted axis and not the world's up.
  victim.transform().SetRotationDegrees(30.0f);  // its up axis now leans left
  ASSERT_TRUE(f.FramesUntil([&] { return victim.isDead; }, 1.5f));
  EXPECT_EQ(camera.shakeTime, 0.0f) << "no shake while the catch was on";
  // Axis and colour are taken in the frame of the catch; the colour is needed again a second
  // later, when the stains are compared.
  const engine::Vec2 up = victim.transform().Up();
  const engine::Color color = victim.entity().GetComponent<PlayerColor>()->myColor;
  const auto bubbles = f.runtime.FindAll<StainBubble>();
  ASSERT_GE(bubbles.size(), 4u);
  for (StainBubble* b : bubbles) {
    EXPECT_EQ(b->entity().GetComponent<engine::SpriteRenderer>()->color, color);
    // Started: upDirection is the victim's up axis, jittered and normalised.
    EXPECT_NEAR(b->upDirection.Length(), 1.0f, 1e-4f);
    // Any angle under 90 degrees passes, which leaves room for the random spread around the axis.
    EXPECT_GT(engine::Dot(b->upDirection.xy(), up), 0.0f) << "roughly along the victim's up axis";
  }
  EXPECT_TRUE(f.FramesUntil([&] { return camera.shakeTime > 0.0f; }, 0.1f)) << "a little shake";
  EXPECT_LE(camera.shakeAmount, 0.3f);
  f.Seconds(1.0f);
  // The camera was created at the origin, so the shake must return it exactly there and leave no
  // offset behind.
  EXPECT_EQ(camera.transform().Position(), (engine::Vec3{})) << "and it is over";
  const auto& stains = Stains(f);
  EXPECT_FALSE(stains.empty()) << "the paint landed";
  // Only the victim burst, so every stain in the arena must have its colour.
  for (const PaintStain& stain : stains) EXPECT_EQ(stain.color, color);
}

}  // namespace
}  // namespace game
