#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Content.h"
#include "game/content/MenuScreens.h"
#include "game/menu/MenuFigure.h"

namespace game {

// The game's own menu scene, with the level scenes it leads to, on a store
// of the test's choosing (an empty one in memory by default). Frames are
// 0.02 s.
struct MenuFixture {
  static constexpr float kFrameSeconds = 0.02f;

  explicit MenuFixture(std::unique_ptr<engine::PreferenceStore> store = nullptr) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    runtime.random().Seed(5);
    if (store) runtime.SetPreferences(std::move(store));
    content::RegisterScenes(runtime);
  }

  // The arenas the menu offers, by map id.
  static const std::vector<content::MenuArena>& Arenas() {
    static const std::vector<content::MenuArena> arenas = [] {
      std::vector<std::string> errors;
      return content::MenuArenas(*content::LoadArenaCatalog(errors));
    }();
    return arenas;
  }

  // Loads the menu and runs its first frame, so every control has started;
  // the short freeze at the start of the scene stays to be run.
  void OpenMenu() {
    runtime.LoadSceneNow(content::kMenuScene);
    runtime.Step(kFrameSeconds);
  }
  // The same, and runs through the freeze: from here on game time runs.
  void OpenMenuAndRun() {
    OpenMenu();
    runtime.StepUntil([this] { return runtime.time().TimeScale() == 1.0f; }, 1.0f, kFrameSeconds);
  }
  void Run(float seconds) { runtime.StepFrames(static_cast<int>(seconds / kFrameSeconds + 0.5f), kFrameSeconds); }

  engine::PreferenceStore& prefs() { return runtime.preferences(); }
  content::MenuScreens& screens() { return *runtime.FindFirst<content::MenuScreens>(); }

  // The first entity of the name in the tree under `root`, shown or not.
  static engine::Entity* Find(engine::Entity& root, std::string_view name) {
    if (root.name == name) return &root;
    for (engine::Entity* child : root.transform().Children()) {
      if (!child->IsAlive()) continue;
      if (engine::Entity* found = Find(*child, name)) return found;
    }
    return nullptr;
  }
  // In the setup, the screens and the figures.
  engine::Entity& Named(std::string_view name) {
    content::MenuScreens& s = screens();
    engine::Entity* roots[] = {s.setup ? &s.setup->entity() : nullptr, s.colours.get(), s.arenas.get(), s.question.get()};
    for (engine::Entity* root : roots) {
      if (!root) continue;
      if (engine::Entity* found = Find(*root, name)) return *found;
    }
    engine::Entity* e = runtime.FindByName(name);
    if (!e) throw std::runtime_error("the menu has no " + std::string(name));
    return *e;
  }
  template <class T>
  T& Get(std::string_view name) {
    T* t = Named(name).GetComponent<T>();
    if (!t) throw std::runtime_error(std::string(name) + " lacks the component");
    return *t;
  }
  // A press as a player's: false when the control takes none.
  bool Press(std::string_view name) {
    engine::Entity& e = Named(name);
    if (auto* button = e.GetComponent<engine::Button>()) return button->Press();
    if (auto* toggle = e.GetComponent<engine::Toggle>()) return toggle->Press();
    return false;
  }
  void Slide(std::string_view name, float value) { Get<engine::Slider>(name).SetValue(value); }
  std::string Text(std::string_view name) { return Get<engine::TextLabel>(name).text; }

  engine::Entity& Figure(int seat) { return *runtime.FindByName("MenuPlayer" + std::to_string(seat + 1)); }
  // The colour of the figure's body, and of its bat.
  engine::Color Body(int seat) { return Find(Figure(seat), "Look")->GetComponent<engine::SpriteRenderer>()->color; }
  engine::Color Bat(int seat) { return Find(Figure(seat), kBaseballBatPart)->GetComponent<engine::SpriteRenderer>()->color; }
  bool Animated(int seat) { return Figure(seat).GetComponent<engine::Animator>()->IsEnabled(); }

  engine::Runtime runtime;
};

}  // namespace game
