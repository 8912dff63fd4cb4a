#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class AudioSource;
}

namespace game {

// Gives the audio player on its entity a random pitch before its first
// frame, and a new one every half second while `keepSwitching`, so a sound
// heard again and again never sounds quite the same.
class PitchVariation : public engine::Component {
 public:
  static constexpr float kSwitchSeconds = 0.5f;  // scaled

  float minValue = 0.95f;  // lowest pitch factor
  float maxValue = 1.05f;  // highest pitch factor
  bool keepSwitching = false;
  engine::Ref<engine::AudioSource> myAudio;  // found before the first frame; may be empty

  engine::Routine KeepSwitchingPitch();

  void Start() override;
};

}  // namespace game
