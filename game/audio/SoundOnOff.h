#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Image;
}

namespace game {

// The global sound switch: "SoundOn" in the preference store (1 on, 0 off)
// sets the listener volume, and the image shows which. A stored value other
// than 0 or 1 is left alone: the switch then changes nothing.
class SoundOnOff : public engine::Component {
 public:
  static constexpr const char* kPreferenceKey = "SoundOn";

  engine::Ref<engine::Image> targetRenderer;  // shows the symbol; may be empty
  std::string soundOnSprite;
  std::string soundOffSprite;

  // Bound to the switch's press.
  void SwitchSound();

  void Start() override;

 private:
  void Show(bool on);
};

}  // namespace game
