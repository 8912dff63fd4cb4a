#pragma once

#include <string>
#include <utility>

namespace game {

// A reference to a scene by its name, kept in other components' fields (the
// level lists, for instance). It reads as its name wherever a string is
// wanted, and a name can be given wherever a SceneObject is wanted.
struct SceneObject {
  std::string m_SceneName;

  SceneObject() = default;
  SceneObject(std::string sceneName) : m_SceneName(std::move(sceneName)) {}
  SceneObject(const char* sceneName) : m_SceneName(sceneName ? sceneName : "") {}

  operator const std::string&() const { return m_SceneName; }

  bool operator==(const SceneObject&) const = default;
};

}  // namespace game
