/*
 * Checks when the information panel opens by itself: five seconds of scaled time after a menu
 * start, once per preference key. The helper loads the menu with a panel and returns its animator,
 * whose isOpen flag the tests read as the rig runs frames. The preference stays in the rig's
 * runtime, so a later menu start in the same rig finds what the first one stored.
 */
#include "game/services/UpdateInfoPanel.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "game/behaviours/AnimationManager.h"
#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

// One menu start with the information panel; the animator tells whether it opened.
engine::Animator& MenuWithPanel(ServicesRig& rig, const std::string& key = "Update_Topic") {
  rig.runtime.LoadSceneNow("Menu");
  engine::Entity& panel = rig.runtime.CreateEntity("InfoPanel");
  engine::Runtime::CreationBatch batch(rig.runtime);
  auto& animator = panel.AddComponent<engine::Animator>();
  animator.AddState("Closed");
  panel.AddComponent<AnimationManager>();
  panel.AddComponent<UpdateInfoPanel>().preferenceUpdateString = key;
  return animator;
}

TEST(UpdateInfoPanel, OpensFiveSecondsAfterTheFirstMenuStartAndNeverAgain) {
  ServicesRig rig;
  engine::Animator& first = MenuWithPanel(rig);
  rig.Run(4.9f);
  EXPECT_FALSE(first.GetBool("isOpen"));
  EXPECT_FALSE(rig.runtime.preferences().HasKey("Update_Topic"));
  // 4.9 s and 0.14 s make 5.04 s, just past the mark.
  rig.Run(0.14f);
  EXPECT_TRUE(first.GetBool("isOpen"));
  EXPECT_EQ(rig.runtime.preferences().GetInt("Update_Topic", 0), 1);

  engine::Animator& second = MenuWithPanel(rig);
  rig.Run(10.0f);
  EXPECT_FALSE(second.GetBool("isOpen"));

  // News of its own key shows once more.
  engine::Animator& news = MenuWithPanel(rig, "Update_Topic_Arenas");
  rig.Run(5.1f);
  EXPECT_TRUE(news.GetBool("isOpen"));
}

TEST(UpdateInfoPanel, WaitsInScaledTime) {
  ServicesRig rig;
  engine::Animator& panel = MenuWithPanel(rig);
  rig.runtime.time().SetTimeScale(0.0f);
  rig.Run(20.0f);
  EXPECT_FALSE(panel.GetBool("isOpen"));
  // The frozen twenty seconds count for nothing, so the 5.1 s that follow have to cover the whole
  // wait.
  rig.runtime.time().SetTimeScale(1.0f);
  rig.Run(5.1f);
  EXPECT_TRUE(panel.GetBool("isOpen"));
}

}  // namespace
}  // namespace game
