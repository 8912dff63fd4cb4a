#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
}

namespace game {

// A one-shot sound effect: its entity goes away in the first frame in which
// its audio player is not playing (the sound has ended, or it had nothing to
// play). The sound starts before the entity's first frame, so the frame's
// check already sees it playing; silence is judged in real time, so effects
// end on time while the game is frozen.
class RemoveWhenSilent : public engine::Component {
 public:
  // Kept across a scene load, for a press that loads the next scene.
  bool surviveSceneLoads = false;

  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::AudioSource> source_;
};

}  // namespace game
