/*
 * Sets one speed on movers picked by entity tag, active or not, and keeps that speed for entities
 * made from a template afterwards. The first test prepares a matching, an inactive and a
 * differently tagged mover before the setter runs in the first frame; the second reads the
 * defaults.
 */
#include "game/behaviours/SetMoveInDirectionSpeed.h"

#include <gtest/gtest.h>

#include "game/behaviours/MoveInDirection.h"
#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(SetMoveInDirectionSpeed, SetsEveryTaggedMoverAlsoInactiveOnesAndLaterTemplateInstances) {
  BehaviourScene s;
  s.runtime.RegisterTemplate("cloud", [](engine::Runtime& rt) -> engine::Entity& {
    engine::Entity& e = rt.CreateEntity("cloud");
    e.tag = "Cloud";
    // The factory writes 1 on every call, so the 7 expected at the end has to be applied on top of
    // what the factory made.
    e.AddComponent<MoveInDirection>().speed = 1.0f;
    return e;
  });
  engine::Entity& shown = s.Make("shown");
  shown.tag = "Cloud";
  auto& a = shown.AddComponent<MoveInDirection>();
  engine::Entity& hidden = s.Make("hidden");
  hidden.tag = "Cloud";
  auto& b = hidden.AddComponent<MoveInDirection>();
  // Switched off before the setter exists, so a search of active entities alone would miss it.
  hidden.SetActive(false);
  engine::Entity& other = s.Make("other");
  other.tag = "Bird";
  auto& c = other.AddComponent<MoveInDirection>();
  c.speed = 2.0f;

  auto& setter = s.Make("setter").AddComponent<SetMoveInDirectionSpeed>();
  setter.entityTag = "Cloud";
  setter.newSpeed = 7.0f;
  s.Frames(1);
  EXPECT_EQ(a.speed, 7.0f);
  EXPECT_EQ(b.speed, 7.0f) << "on an inactive entity too";
  EXPECT_EQ(c.speed, 2.0f) << "another tag keeps its speed";

  // The setter may be long gone; the change stays with the template.
  s.runtime.Destroy(setter.entity());
  s.Frames(1);
  engine::Entity* later = s.runtime.Instantiate("cloud", {});
  EXPECT_EQ(later->GetComponent<MoveInDirection>()->speed, 7.0f);
}

TEST(SetMoveInDirectionSpeed, DefaultsToThePlayersAtFourteen) {
  // Built without an entity or runtime, as only its default fields are read.
  SetMoveInDirectionSpeed setter;
  EXPECT_EQ(setter.entityTag, "Player");
  EXPECT_EQ(setter.newSpeed, 14.0f);
}

}  // namespace
}  // namespace game
