#include "game/audio/MusicManager.h"

#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"

namespace game {

void MusicManager::Awake() {
  engine::Runtime& rt = runtime();
  if (Instance && Instance.get() != this) {
    rt.Destroy(entity());
    return;
  }
  rt.MarkDontDestroyOnLoad(entity());
  Instance = this;
  engine::AudioSource* source = entity().GetComponent<engine::AudioSource>();
  if (!source) source = &entity().AddComponent<engine::AudioSource>();
  _source = source;
  source->playOnStart = false;
  source->volume = _volume;
  const MusicPlaylist* list = Playlist.get();
  if (!list) return;
  tracks_ = list->MusicList;
  if (tracks_.empty()) {
    rt.log().Error("There are no music in the list");
    return;
  }
  source->clip = tracks_.front();
}

float MusicManager::Volume() const {
  const engine::AudioSource* source = _source.get();
  return source ? source->volume : 0.0f;
}

void MusicManager::SetVolume(float value) {
  _volume = value;
  if (engine::AudioSource* source = _source.get()) source->volume = value;
}

void MusicManager::Play() {
  const MusicPlaylist* list = Playlist.get();
  if (!list) return;
  // A second list routine beside the first would restart every track the
  // other one plays; a press of a bound play control while music runs does
  // nothing.
  if (listRoutine_.IsRunning() || changeRoutine_.IsRunning()) return;
  tracks_ = list->MusicList;
  listRoutine_ = StartRoutine(PlayMusicList());
}

void MusicManager::Stop(bool fade) {
  StopAllRoutines();
  if (fade) {
    StartRoutine(StopWithFade());
  } else if (engine::AudioSource* source = _source.get()) {
    source->Stop();
  }
}

void MusicManager::Next() {
  if (engine::AudioSource* source = _source.get()) source->Stop();
}

void MusicManager::ChangePlaylist(MusicPlaylist& list) {
  Playlist = list;
  _volume = list.volume;
  engine::AudioSource* source = _source.get();
  if (source && !source->IsPlaying()) source->volume = _volume;
  Shuffle = list.Shuffle;
  Repeat = list.Repeat;
  PlayOnAwake = list.PlayOnAwake;
  _counter = -1;
  FadeDuration = list.FadeDuration;
  tracks_ = list.MusicList;
  StopAllRoutines();
  changeRoutine_ = StartRoutine(ChangePlaylistE());
}

void MusicManager::PlaySong(engine::ClipPtr song) { StartRoutine(PlaySongE(std::move(song))); }

int MusicManager::GetNewTrack() { return runtime().random().Range(0, static_cast<int>(tracks_.size())); }

engine::Routine MusicManager::ChangePlaylistE() {
  const engine::AudioSource* source = _source.get();
  if (source && source->IsPlaying()) co_await StopWithFade();
  listRoutine_ = StartRoutine(PlayMusicList());
}

engine::Routine MusicManager::StopWithFade() {
  if (FadeDuration > 0.0f) {
    // From the volume the player has now: starting from _volume instead
    // would first jump up when a quiet list hands over to a loud one, or
    // when a fade-in is cut short.
    const engine::AudioSource* atStart = _source.get();
    const float from = atStart ? atStart->volume : 0.0f;
    float p = 0.0f;
    while (p < 1.0f) {
      p += runtime().time().UnscaledDeltaTime() / FadeDuration;
      engine::AudioSource* source = _source.get();
      if (!source) co_return;
      source->volume = engine::LerpClamped(from, 0.0f, p);
      co_await engine::NextFrame();
    }
  }
  if (engine::AudioSource* source = _source.get()) source->Stop();
}

engine::Routine MusicManager::PlayMusicList() {
  while (true) {
    const int count = static_cast<int>(tracks_.size());
    if (count == 0) co_return;  // nothing to play
    if (Repeat == RepeatMode::Track) {
      // Right after a playlist change no track is chosen yet: the first one.
      if (_counter < 0 || _counter >= count) _counter = 0;
    } else if (Shuffle) {
      int next = GetNewTrack();
      while (next == _counter && count != 1) next = GetNewTrack();
      _counter = next;
    } else {
      _counter = _counter < 0 ? 0 : _counter + 1;
      if (_counter > count - 1) {
        if (Repeat != RepeatMode::Playlist) co_return;  // once through, then silence
        _counter = 0;
      }
    }
    co_await PlaySongE(tracks_[static_cast<size_t>(_counter)]);
  }
}

engine::Routine MusicManager::PlaySongE(engine::ClipPtr clip) {
  engine::AudioSource* source = _source.get();
  if (!source) co_return;
  source->Stop();
  source->clip = std::move(clip);
  source->Play();
  // Without fades a new list's volume takes effect with its first track.
  if (FadeDuration <= 0.0f) source->volume = _volume;
  StartRoutine(FadeIn());
  if (!source->IsPlaying()) {
    // A track that cannot play (its file did not load) takes a frame, so a
    // list of such tracks cannot spin for ever within one frame.
    co_await engine::NextFrame();
    co_return;
  }
  while (true) {
    source = _source.get();
    if (!source || !source->IsPlaying()) co_return;
    if (FadeDuration >= source->ClipLength() - source->Time()) co_await FadeOut();
    co_await engine::NextFrame();
  }
}

engine::Routine MusicManager::FadeIn() {
  if (FadeDuration <= 0.0f) co_return;
  float p = 0.0f;
  while (p < 1.0f) {
    engine::AudioSource* source = _source.get();
    if (!source || !source->IsPlaying()) break;
    p = engine::InverseLerp(0.0f, FadeDuration, source->Time());
    source->volume = engine::LerpClamped(0.0f, _volume, p);
    co_await engine::NextFrame();
  }
  if (engine::AudioSource* source = _source.get()) source->volume = _volume;
}

engine::Routine MusicManager::FadeOut() {
  if (FadeDuration <= 0.0f) co_return;
  const engine::AudioSource* atStart = _source.get();
  if (!atStart) co_return;
  const float length = atStart->ClipLength();
  const float start = length - FadeDuration;
  float p = 0.0f;
  while (p < 1.0f) {
    engine::AudioSource* source = _source.get();
    if (!source || !source->IsPlaying()) break;
    p = engine::InverseLerp(start, length, source->Time());
    source->volume = engine::LerpClamped(_volume, 0.0f, p);
    co_await engine::NextFrame();
  }
  if (engine::AudioSource* source = _source.get()) source->volume = 0.0f;
}

}  // namespace game
