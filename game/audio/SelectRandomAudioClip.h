#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace game {

// Plays one of several takes of a sound, picked at random, on the audio
// player of its entity: before its first frame and on every SelectClip.
class SelectRandomAudioClip : public engine::Component {
 public:
  std::vector<engine::ClipPtr> availableClips;  // empty: plays nothing

  void SelectClip();

  void Start() override { SelectClip(); }
};

}  // namespace game
