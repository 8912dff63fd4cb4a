/*
 * Checks that a layout group controls its children's width from 15 children upward and not at 14
 * or fewer. Cases build a row of icons, step one frame, and then call the controller's Update
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "game/behaviours/LayoutGroupController.h"

namespace game {
namespace {

TEST(LayoutGroupController, TheGroupSizesItsChildrenOnlyAboveTheThreshold) {
  struct Case {
    int children;
    int removed;  // this frame, before the group is looked at
    bool sized;
  };
  const Case cases[] = {{0, 0, false}, {14, 0, false}, {15, 0, true}, {16, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.children << " children, " << c.removed << " removed");
    engine::Runtime runtime;
    engine::Entity& row = runtime.CreateEntity("kills");
    auto& group = row.AddComponent<engine::HorizontalLayoutGroup>();
    // Starting from the opposite of the expected value means the controller has to write it in
    // both directions.
    group.childControlWidth = !c.sized;  // the controller decides, whatever it was
    auto& controller = row.AddComponent<LayoutGroupController>();
    std::vector<engine::Entity*> icons;
    for (int i = 0; i < c.children; ++i) {
      icons.push_back(&runtime.CreateEntity("icon"));
      icons.back()->SetParent(&row);
    }
    runtime.Step(0.02f);
    // No step follows the removal, so children destroyed this frame must already be left out: 16 -
    // 2 = 14, below the limit.
    for (int i = 0; i < c.removed; ++i) runtime.Destroy(*icons[static_cast<size_t>(i)]);
    controller.Update();
    EXPECT_EQ(controller.myLayoutGroup.get(), &group);
    EXPECT_EQ(group.childControlWidth, c.sized);
  }
}

}  // namespace
}  // namespace game
