/*
 * Ties a panel's content to an animator with a closed and an open state, each carrying a behaviour
 * that sets the same entity and component to its own shown value. Setting the isOpen flag moves
 * the animator, entering the state runs the behaviour, and the result can be read without stepping
 * a frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/SetShownOnStateEnter.h"

namespace game {
namespace {

TEST(SetShownOnStateEnter, APanelsContentIsShownOnlyInItsOpenState) {
  engine::Runtime runtime;
  engine::Animator* animator = nullptr;
  engine::Entity* content = nullptr;
  engine::TextLabel* label = nullptr;
  {
    // The first state is entered as this block ends, by which time the states and their behaviours
    // are in place.
    engine::Runtime::CreationBatch batch(runtime);
    engine::Entity& panel = runtime.CreateEntity("panel");
    content = &runtime.CreateEntity("content");
    content->SetParent(&panel);
    label = &panel.AddComponent<engine::TextLabel>();
    animator = &panel.AddComponent<engine::Animator>();
    // Closed is added first and so becomes the starting state.
    for (bool shown : {false, true}) {
      auto behaviour = std::make_unique<SetShownOnStateEnter>();
      behaviour->entities = {content};
      behaviour->components = {label};
      behaviour->shown = shown;
      animator->AddState(shown ? "Open" : "Closed").behaviours.push_back(std::move(behaviour));
    }
    // The third value of a condition is the one isOpen must have for the transition.
    animator->AddTransition({"", "Open", {{"isOpen", false, true, 0}}});
    animator->AddTransition({"", "Closed", {{"isOpen", false, false, 0}}});
  }
  EXPECT_FALSE(content->ActiveSelf()) << "the first state, closed, is entered on creation";
  EXPECT_FALSE(label->IsEnabled());
  animator->SetBool("isOpen", true);
  EXPECT_TRUE(content->ActiveSelf());
  EXPECT_TRUE(label->IsEnabled());
  animator->SetBool("isOpen", false);
  EXPECT_FALSE(content->ActiveSelf());
}

}  // namespace
}  // namespace game
