/*
 * Checks that a scene reference and a string can stand in for one another without casts, in both
 * directions; much of the proof is that the code compiles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/behaviours/SceneObject.h"

namespace game {
namespace {

// Takes a string, so a SceneObject argument needs an implicit conversion.
std::string NameOf(const std::string& sceneName) { return sceneName; }

TEST(SceneObject, ConvertsToAndFromItsSceneName) {
  const std::string arena = "ArenaCircle";
  const SceneObject fromString = arena;
  EXPECT_EQ(fromString.m_SceneName, arena);
  // Copy initialisation allows one user-defined conversion, so a literal needs a constructor of
  // its own rather than a detour through std::string.
  const SceneObject fromLiteral = "ArenaSquare";
  EXPECT_EQ(fromLiteral.m_SceneName, "ArenaSquare");

  const std::string asString = fromString;
  EXPECT_EQ(asString, arena);
  EXPECT_EQ(NameOf(fromLiteral), "ArenaSquare") << "passes where a string is wanted";

  const std::vector<SceneObject> levels = {"ArenaCircle", std::string("ArenaSquare")};
  EXPECT_EQ(levels[0], fromString);
  EXPECT_EQ(SceneObject{}.m_SceneName, "");
}

}  // namespace
}  // namespace game
