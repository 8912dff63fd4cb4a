#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

// A player that is switched off cannot start a sound (it would stop again
// at once when its entity next goes through OnDisable).
void AudioSource::Play() {
  if (!IsActiveAndEnabled()) return;
  runtime().audio().Play(*this);
}

void AudioSource::Stop() { runtime().audio().Stop(*this); }

void AudioSource::SetTime(float seconds) {
  if (std::isnan(seconds)) return;
  const double at = std::clamp(static_cast<double>(seconds), 0.0, clip ? clip->LengthSeconds() : 0.0);
  if (playing_) {
    runtime().audio().Seek(*this, at);
  } else {
    startSeconds_ = at;
    positionSeconds_ = at;
  }
}

void AudioSource::Start() {
  if (playOnStart) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
