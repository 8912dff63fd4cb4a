#pragma once

#include <memory>

#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

namespace game {

// A runtime on the silent backend, with the game's two mixer groups and the
// log captured. Frames are 0.02 s.
struct AudioTestRuntime {
  static constexpr float kFrame = 0.02f;

  AudioTestRuntime() {
    rt.log().SetEchoToStderr(false);
    rt.log().StartCapture();
    rt.random().Seed(11);
    auto owned = std::make_unique<engine::NullAudioBackend>();
    backend = owned.get();
    rt.audio().SetBackend(std::move(owned));
    rt.audio().mixer().AddGroup("Music", "MusicVolume");
    rt.audio().mixer().AddGroup("Effects", "EffectsVolume");
  }
  void Seconds(float seconds) { rt.StepFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
  float Param(const char* name) { return rt.audio().mixer().GetFloat(name).value_or(-1000.0f); }

  engine::Runtime rt;
  engine::NullAudioBackend* backend = nullptr;  // owned by rt
};

}  // namespace game
