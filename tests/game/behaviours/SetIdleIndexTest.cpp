/*
 * Enters an animator state many times and collects the index its behaviour writes to IdleIndex. No
 * frame is stepped: Play enters the state and the parameter can be read at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/behaviours/SetIdleIndex.h"

namespace game {
namespace {

TEST(SetIdleIndex, EnteringItsStatePicksAVariantBelowTheMaximum) {
  struct Case {
    int maxIndex;
    std::set<int> seen;  // every value a few hundred entries show
  };
  // The maximum itself is not drawn: 3 gives 0 to 2. A maximum of 0 still gives index 0.
  const Case cases[] = {{1, {0}}, {3, {0, 1, 2}}, {0, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "maxIndex " << c.maxIndex);
    engine::Runtime runtime;
    runtime.random().Seed(5);
    engine::Animator& animator = runtime.CreateEntity("character").AddComponent<engine::Animator>();
    animator.AddState("Run");
    auto pick = std::make_unique<SetIdleIndex>();
    pick->maxIndex = c.maxIndex;
    // The state takes ownership here, so maxIndex has to be set before the move.
    animator.AddState("Idle").behaviours.push_back(std::move(pick));
    std::set<int> seen;
    for (int entry = 0; entry < 300; ++entry) {
      animator.Play("Idle");
      seen.insert(animator.GetInt("IdleIndex"));
      // Leaving for Run makes the next Play of Idle a fresh entry.
      animator.Play("Run");
    }
    EXPECT_EQ(seen, c.seen);
  }
}

}  // namespace
}  // namespace game
