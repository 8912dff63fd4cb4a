/*
 * Counts how many of 2000 entities stay active after their first frame, for several chances, and
 * compares the count with a band since the draws are random.
 */
#include "game/behaviours/RandomDisableOnStart.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(RandomDisableOnStart, KeepsItsEntityWithTheChanceItIsGiven) {
  struct Case {
    float chanceToStay;
    int minKept;  // of 2000
    int maxKept;
  };
  // Kept when the chance is not below a draw from 0 to 99: 51 % at 50.
  const Case cases[] = {{100.0f, 2000, 2000}, {99.0f, 2000, 2000}, {-1.0f, 0, 0}, {50.0f, 940, 1100}, {0.0f, 5, 40}};
  // A chance of 50 keeps draws 0 to 50, about 1020 of 2000; a chance of 0 still keeps a draw of 0,
  // about 20. At 99 no draw is higher and at -1 none is low enough, so those bands have no width.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chanceToStay);
    BehaviourScene s;
    std::vector<engine::Entity*> entities;
    for (int i = 0; i < 2000; ++i) {
      engine::Entity& e = s.Make("crystal");
      e.AddComponent<RandomDisableOnStart>().chanceToStay = c.chanceToStay;
      entities.push_back(&e);
    }
    s.Frames(1);
    int kept = 0;
    for (engine::Entity* e : entities) kept += e->ActiveSelf() ? 1 : 0;
    EXPECT_GE(kept, c.minKept);
    EXPECT_LE(kept, c.maxKept);
  }
}

}  // namespace
}  // namespace game
