/*
 * Checks a looping picture animation whose frame is computed from game time instead of being
 * counted up. The first test covers the arithmetic in the static FrameIndex; the second steps a
 * runtime and looks at the image name that reaches the sprite.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "game/behaviours/AnimGif.h"

namespace game {
namespace {

TEST(AnimGif, TheFrameIsTheWholePartOfGameTimeTimesTheRateModuloTheFrames) {
  struct Case {
    double seconds;
    float fps;
    size_t frames;
    size_t index;
  };
  // 2.6 s at 2 fps is 5.2, whole part 5, and 5 modulo 4 is 1. At -10 fps, 0.5 s gives -5, which
  // wraps up to 3. No frames or a NaN rate gives index 0.
  const Case cases[] = {
      {0.35, 10.0f, 10, 3}, {0.0, 10.0f, 10, 0}, {1.05, 10.0f, 10, 0}, {2.6, 2.0f, 4, 1},
      {0.5, -10.0f, 4, 3},  // a negative rate runs backwards
      {0.5, 10.0f, 0, 0},   {5.0, std::numeric_limits<float>::quiet_NaN(), 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnimGif::FrameIndex(c.seconds, c.fps, c.frames), c.index)
        << c.seconds << " s at " << c.fps << " fps over " << c.frames << " frames";
  }
}

TEST(AnimGif, GivesItsSpriteTheFrameOfTheScaledGameTime) {
  engine::Runtime runtime;
  engine::Entity& e = runtime.CreateEntity("portal");
  auto& sprite = e.AddComponent<engine::SpriteRenderer>();
  auto& gif = e.AddComponent<AnimGif>();
  for (int i = 0; i < 10; ++i) gif.frames.push_back("swirl" + std::to_string(i));

  runtime.StepFrames(7, 0.05f);  // game time 0.35 s
  // The test does not assign mat; the component finds the sprite beside it.
  EXPECT_EQ(gif.mat.get(), &sprite) << "the entity's own sprite";
  EXPECT_EQ(sprite.image, "swirl3");
  runtime.time().SetTimeScale(0.0f);
  runtime.StepFrames(10, 0.05f);
  EXPECT_EQ(sprite.image, "swirl3") << "frozen with the game";
}

}  // namespace
}  // namespace game
