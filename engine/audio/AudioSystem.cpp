/*
 * Shares a fixed set of backend voices among audio players and sends their requests to the backend
 * in one batch. Play, Stop and Seek only change the player and set pending marks on its voice;
 * Flush turns the marks into backend calls, and Update reads positions back and frees voices whose
 * sound has ended. Player and voice refer to each other by index and owner, and Release cuts both
 * sides. In a frame Update comes first, then the game's requests, then Flush.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {

namespace {

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 4.0f;

// std::clamp would hand NaN back, so NaN becomes the lower bound: silence for a volume, 0.05 for a
// pitch.
float Clamped(float value, float lo, float hi) { return std::isnan(value) ? lo : std::clamp(value, lo, hi); }

}  // namespace

AudioSystem::AudioSystem(Log& log) : log_(log), backend_(std::make_unique<NullAudioBackend>()) { ResizeVoices(); }

AudioSystem::~AudioSystem() = default;

// Keeps at least one voice even if the backend reports none.
void AudioSystem::ResizeVoices() { voices_.assign(static_cast<size_t>(std::max(backend_->VoiceCount(), 1)), Voice{}); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Releases the players while the old voices still exist, so none keeps an index that the new
  // table may not have.
  for (Voice& voice : voices_) {
    if (AudioSource* owner = voice.owner.get()) Release(*owner, voice);
  }
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  clips_.clear();
  ResizeVoices();
}

void AudioSystem::SetListenerVolume(float volume) { listenerVolume_ = Clamped(volume, 0.0f, 1.0f); }

ClipPtr AudioSystem::LoadClip(const std::filesystem::path& file, ClipLoading loading) {
  if (!backend_->CanLoadClips()) return nullptr;
  // The loading mode is part of the key, so one file can be cached both decoded and streamed.
  const std::string key = file.string() + (loading == ClipLoading::Stream ? " (streamed)" : "");
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  std::string error;
  ClipPtr clip = backend_->LoadClip(file, loading, error);
  if (!clip) log_.Error("could not load the sound \"" + file.string() + "\": " + error);
  // A failure is cached as a null clip, so a broken file is tried and logged once until the
  // backend changes.
  clips_.emplace(key, clip);
  return clip;
}

int AudioSystem::AcquireVoice(int priority) {
  int chosen = -1;
  for (size_t i = 0; i < voices_.size(); ++i) {
    // A free voice is taken even when a voice to steal was already chosen.
    if (!voices_[i].owner) return static_cast<int>(i);
    const Voice& v = voices_[i];
    // Equal priority does not protect a voice: a newcomer at 128 can take one at 128, but not one
    // at 100.
    if (v.priority < priority) continue;  // more important than the newcomer
    if (chosen < 0) {
      chosen = static_cast<int>(i);
      continue;
    }
    const Voice& best = voices_[static_cast<size_t>(chosen)];
    // With voices at 128, 200 (started seventh) and 200 (started third), a newcomer at 128 takes
    // the last: least important, then oldest.
    if (v.priority > best.priority || (v.priority == best.priority && v.startOrder < best.startOrder)) {
      chosen = static_cast<int>(i);
    }
  }
  if (chosen >= 0) {
    Voice& victim = voices_[static_cast<size_t>(chosen)];
    if (AudioSource* owner = victim.owner.get()) Release(*owner, victim);
  }
  return chosen;
}

void AudioSystem::Release(AudioSource& source, Voice& voice) {
  source.voice_ = -1;
  source.playing_ = false;
  source.positionSeconds_ = 0.0;
  voice.owner.Reset();
  voice.clip.reset();
  voice.startPending = false;
  voice.seekPending = false;
  // The backend hears of this at the next Flush, unless a Play takes the voice first and clears
  // the mark.
  voice.stopPending = true;
}

void AudioSystem::Play(AudioSource& source) {
  if (!source.clip) {
    Stop(source);
    return;
  }
  int index = source.voice_;
  // A player that already holds a voice restarts on it, so it never takes a second one.
  if (index < 0) index = AcquireVoice(source.priority);
  if (index < 0) {
    // Every voice plays something more important.
    source.playing_ = false;
    return;
  }
  Voice& voice = voices_[static_cast<size_t>(index)];
  voice.owner = &source;
  // Clip and priority are copied here, so changing them on the player has no effect on this voice
  // until the next Play.
  voice.clip = source.clip;
  voice.startOrder = nextStartOrder_++;
  voice.priority = source.priority;
  voice.startPending = true;
  // Starting replaces whatever the voice was playing, so an earlier stop is no longer needed.
  voice.stopPending = false;
  voice.seekPending = false;
  voice.fromSeconds = source.startSeconds_;
  source.voice_ = index;
  source.playing_ = true;
  source.positionSeconds_ = source.startSeconds_;
  // A position set while stopped counts for one Play; the next starts from 0.
  source.startSeconds_ = 0.0;
}

void AudioSystem::Stop(AudioSource& source) {
  if (source.voice_ >= 0 && source.voice_ < static_cast<int>(voices_.size())) {
    Voice& voice = voices_[static_cast<size_t>(source.voice_)];
    // Guards against silencing another player that now owns the voice.
    if (voice.owner.get() == &source) {
      Release(source, voice);
      return;
    }
  }
  source.voice_ = -1;
  source.playing_ = false;
  source.positionSeconds_ = 0.0;
  source.startSeconds_ = 0.0;
}

void AudioSystem::Seek(AudioSource& source, double seconds) {
  if (source.voice_ < 0 || source.voice_ >= static_cast<int>(voices_.size())) return;
  Voice& voice = voices_[static_cast<size_t>(source.voice_)];
  voice.fromSeconds = seconds;
  // A sound that has not started needs no seek, since Flush starts it at fromSeconds.
  if (!voice.startPending) voice.seekPending = true;
  source.positionSeconds_ = seconds;
}

void AudioSystem::Update(float realSeconds) {
  backend_->Update(realSeconds);
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& voice = voices_[i];
    // The backend does not know of this start yet, so asking it could end the sound before it
    // begins.
    if (voice.startPending) continue;
    AudioSource* owner = voice.owner.get();
    if (!owner) continue;
    const int index = static_cast<int>(i);
    if (!backend_->IsPlaying(index)) {
      Release(*owner, voice);
      voice.stopPending = false;  // it ended by itself
      continue;
    }
    owner->positionSeconds_ = backend_->Position(index);
  }
}

void AudioSystem::Flush() {
  backend_->BeginChanges();
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& voice = voices_[i];
    const int index = static_cast<int>(i);
    AudioSource* owner = voice.owner.get();
    if (!owner) {
      // A pending start without an owner also needs a stop: Play cleared the stop mark, and the
      // voice may still carry the sound it was taken from.
      if (voice.stopPending || voice.startPending) backend_->Stop(index);
      voice = Voice{};
      continue;
    }
    // The product may exceed 1: volume 0.5 through a group at 20 dB gives 5.
    const float gain = Clamped(owner->volume, 0.0f, 1.0f) * mixer_.GroupGain(owner->outputGroup);
    const float pitch = Clamped(owner->pitch, kMinPitch, kMaxPitch);
    if (voice.startPending) {
      backend_->Start(index, voice.clip, voice.fromSeconds, owner->loop, gain, pitch);
    } else {
      if (voice.seekPending) backend_->Seek(index, voice.fromSeconds);
      backend_->Set(index, gain, pitch, owner->loop);
    }
    voice.startPending = false;
    voice.stopPending = false;
    voice.seekPending = false;
  }
  // Sent at every Flush, so a new backend gets the current volume without SetBackend passing it
  // on.
  backend_->SetListenerGain(listenerVolume_);
  backend_->EndChanges();
}

int AudioSystem::VoicesInUse() const {
  int count = 0;
  for (const Voice& voice : voices_) count += voice.owner ? 1 : 0;
  return count;
}

}  // namespace engine
