/*
 * Checks that an entity marked to persist survives a scene change together with the parent above
 * it, while an unmarked one is removed. Two small scenes are loaded in turn, and entities are
 * looked up by name afterwards.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/behaviours/BehaviourDontDestroyOnLoad.h"

namespace game {
namespace {

TEST(BehaviourDontDestroyOnLoad, ItsEntityAndItsTreeSurviveSceneLoadsFromTheFirstFrame) {
  engine::Runtime runtime;
  runtime.RegisterScene("Menu", [](engine::Runtime& rt) {
    engine::Entity& root = rt.CreateEntity("MusicRoot");
    engine::Entity& kept = rt.CreateEntity("Music");
    // The marked entity is a child, so keeping it also means keeping its root.
    kept.SetParent(&root);
    kept.AddComponent<BehaviourDontDestroyOnLoad>();
    rt.CreateEntity("Panel");
  });
  runtime.RegisterScene("Level", [](engine::Runtime& rt) { rt.CreateEntity("Arena"); });
  ASSERT_TRUE(runtime.LoadSceneNow("Menu"));
  // One frame runs before the next load, giving the component its start.
  runtime.Step(0.02f);
  ASSERT_TRUE(runtime.LoadSceneNow("Level"));
  EXPECT_NE(runtime.FindByName("Music"), nullptr);
  EXPECT_NE(runtime.FindByName("MusicRoot"), nullptr) << "the whole tree it belongs to";
  EXPECT_EQ(runtime.FindByName("Panel"), nullptr);
  EXPECT_NE(runtime.FindByName("Arena"), nullptr);
}

}  // namespace
}  // namespace game
