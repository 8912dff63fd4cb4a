/*
 * Drives a pool of OpenAL sources, one per voice, and mirrors the state of each in a Voice record.
 * Whole clips play from one shared buffer per clip, while streamed clips cycle a voice's own small
 * buffers through the source's queue, refilled by Update. Start, Stop, Seek, Set and
 * SetListenerGain issue their calls to whichever context is current, so they belong between
 * BeginChanges, which selects this one, and EndChanges. Update also notices finished sounds and a
 * lost device. Once lost_ is set, voice calls and queries go to that silent backend instead.
 */
#define AL_ALEXT_PROTOTYPES
#include "engine/audio/openal/OpenAlBackend.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine::openal {

namespace {

// A group at +20 dB multiplies a player's level by ten; OpenAL clamps a
// source's gain to its maximum, 1 unless raised.
constexpr float kMaxSourceGain = 10.0f;

// Samples are 16-bit, and every channel count other than two is treated as mono.
ALenum FormatOf(const AudioClip& clip) { return clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::Create(ALCdevice* device, const ALCint* contextAttributes,
                                                     std::unique_ptr<ClipDecoder> decoder, Log& log, std::string& error) {
  if (!device) {
    error = "no device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, contextAttributes);
  // Either step can fail, so the context may or may not exist here; if it does, it has to be
  // destroyed before its device is closed.
  if (!context || !alcMakeContextCurrent(context)) {
    error = "the device refused a context (ALC error " + std::to_string(alcGetError(device)) + ")";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // From here the backend owns both the device and the context, so the failure return below closes
  // them through its destructor.
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend(device, context, std::move(decoder), log));
  if (backend->voices_.empty()) {
    error = "the device gave no sources";
    return nullptr;
  }
  return backend;
}

// Needs the new context to be current already, which Create sees to, because the extension queries
// and source creation below act on the current context.
OpenAlBackend::OpenAlBackend(ALCdevice* device, ALCcontext* context, std::unique_ptr<ClipDecoder> decoder, Log& log)
    : device_(device), context_(context), decoder_(std::move(decoder)), log_(log) {
  deferredUpdates_ = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE;
  directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
  alDistanceModel(AL_NONE);
  // Clears any earlier error, so the first check in the loop reports only on alGenSources.
  alGetError();
  for (int i = 0; i < kVoices; ++i) {
    Voice voice;
    alGenSources(1, &voice.source);
    if (alGetError() != AL_NO_ERROR) break;  // fewer voices than asked for still play
    alGenBuffers(kStreamBuffers, voice.buffers);
    // A source without its stream buffers is given back, so each voice in the pool can play both
    // kinds of clip.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &voice.source);
      break;
    }
    // Every sound plays at the listener, unpanned; stereo music keeps its
    // left and right.
    alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(voice.source, AL_MAX_GAIN, kMaxSourceGain);
    if (directChannels_) alSourcei(voice.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    // Drops an error left by the property calls, which would otherwise look like a failure to
    // create the next source.
    alGetError();
    voices_.push_back(std::move(voice));
  }
  // Room for one piece in stereo, 8192 x 2 = 16384 samples; a mono piece uses half of it. The
  // voices share it because alBufferData copies the data out before the next read.
  scratch_.resize(static_cast<size_t>(kStreamBufferFrames) * 2);
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources are
// stopped, detached and deleted before the buffers. The context is then released as current before
// it is destroyed, and the device is closed last.
OpenAlBackend::~OpenAlBackend() {
  MakeCurrent();
  for (Voice& voice : voices_) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    alDeleteSources(1, &voice.source);
    alDeleteBuffers(kStreamBuffers, voice.buffers);
  }
  for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

std::string OpenAlBackend::Description() const {
  const ALCchar* name = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
  if (!name) name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  return std::string("OpenAL Soft on \"") + (name ? name : "?") + "\"";
}

void OpenAlBackend::MakeCurrent() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

std::shared_ptr<AudioClip> OpenAlBackend::LoadClip(const std::filesystem::path& file, ClipLoading loading, std::string& error) {
  if (!decoder_) {
    error = "no decoder";
    return nullptr;
  }
  return decoder_->Load(file, loading, error);
}

// Returns the one buffer that voices playing this clip share, uploading the samples on first use,
// or 0 when OpenAL cannot create or fill it. Entries are keyed by address but hold only a weak
// pointer, so the cache does not keep a clip alive.
ALuint OpenAlBackend::BufferFor(const ClipPtr& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) {
    // The address alone is no proof of identity, since a new clip can be allocated where a freed
    // one was; only a live pointer to the same clip counts as a hit.
    if (it->second.clip.lock() == clip) return it->second.buffer;
    // A clip that has gone away left its address to this one.
    alDeleteBuffers(1, &it->second.buffer);
    buffers_.erase(it);
  }
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  const auto bytes = static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t));
  alBufferData(buffer, FormatOf(*clip), clip->samples.data(), bytes, clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_[clip.get()] = {clip, buffer};
  return buffer;
}

// Buffers of clips that no voice and no player holds any more. A voice holds
// its clip while it plays, so none of these is attached to a source.
void OpenAlBackend::PurgeBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns a voice to idle but keeps its source and stream buffers for the next sound. Stopping
// comes first because OpenAL rejects a buffer change on a playing source. Dropping the clip lets
// PurgeBuffers free its shared buffer once nobody else holds it.
void OpenAlBackend::Halt(Voice& voice) {
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);  // also empties a stream's queue
  voice.queued.clear();
  voice.stream.reset();
  voice.endOfClip = false;
  voice.clip.reset();
  voice.playing = false;
  voice.positionSeconds = 0.0;
}

// Reads the next piece of a streamed clip into `buffer` and queues it. A
// piece never runs across the end of the clip, so every queued buffer maps
// to one stretch of the clip. False when nothing was left to queue.
bool OpenAlBackend::QueueNext(Voice& voice, ALuint buffer) {
  const AudioClip& clip = *voice.clip;
  const int64_t want = kStreamBufferFrames;
  int64_t got = voice.stream->Read(scratch_.data(), want);
  // Looping a stream happens here: at the end of the clip the reader goes back to frame 0 and the
  // next piece follows on in the queue. If the rewind or the second read yields nothing, the voice
  // counts as at its end, even when looping.
  if (got == 0 && voice.loop && clip.frameCount > 0 && voice.stream->Seek(0)) {
    voice.nextFrame = 0;
    got = voice.stream->Read(scratch_.data(), want);
  }
  if (got == 0) {
    voice.endOfClip = true;
    return false;
  }
  const auto bytes = static_cast<ALsizei>(got * clip.channels * static_cast<int64_t>(sizeof(int16_t)));
  alBufferData(buffer, FormatOf(clip), scratch_.data(), bytes, clip.sampleRate);
  alSourceQueueBuffers(voice.source, 1, &buffer);
  // Records the piece in the same order as OpenAL's queue, which UpdateStream relies on to turn an
  // offset into a place in the clip. A 20000-frame clip read in full pieces gives {0, 8192},
  // {8192, 8192} and {16384, 3616}.
  voice.queued.push_back({voice.nextFrame, got});
  voice.nextFrame += got;
  return true;
}

// Expects none of the voice's buffers to be queued, as after Halt. A short clip that does not loop
// leaves some unused: 10000 frames fill two of the four.
void OpenAlBackend::FillStream(Voice& voice) {
  for (ALuint buffer : voice.buffers) {
    if (!QueueNext(voice, buffer)) break;
  }
}

// Works out the position first, while the queue records still match the offset just read, then
// recycles the played buffers, and last decides whether a silent source has ended or only starved.
void OpenAlBackend::UpdateStream(Voice& voice) {
  ALint state = AL_STOPPED;
  ALint offset = 0;
  ALint processed = 0;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  // The offset counts from the first buffer still queued, processed or not.
  int64_t rest = offset;
  for (const Queued& q : voice.queued) {
    // With {16384, 3616} and {0, 8192} queued, an offset of 5000 passes the first piece and leaves
    // 1384, so a looping clip at 44100 Hz is 1384 / 44100, about 0.03 s, into its next round.
    if (rest < q.frames) {
      voice.positionSeconds = static_cast<double>(q.startFrame + rest) / voice.clip->sampleRate;
      break;
    }
    rest -= q.frames;
  }
  for (ALint i = 0; i < processed && !voice.queued.empty(); ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(voice.source, 1, &buffer);
    voice.queued.pop_front();
    // After the end of the clip buffers are no longer refilled, so the queue drains and its
    // emptiness below marks the end of the sound.
    if (!voice.endOfClip) QueueNext(voice, buffer);
  }
  if (state == AL_PLAYING) return;
  if (voice.queued.empty()) {
    Halt(voice);  // played to its end
  } else {
    alSourcePlay(voice.source);  // it ran dry during a long frame
  }
}

// Moves the playing voices over to a silent backend under the same indices, so callers keep using
// their voice numbers.
void OpenAlBackend::CheckConnected() {
  // Preset to connected, so a query that writes nothing does not count as a loss.
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
  if (connected == ALC_TRUE) return;
  log_.Info("sound: the audio device went away, the game goes on silent");
  lost_ = std::make_unique<NullAudioBackend>(nullptr, VoiceCount());
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& voice = voices_[i];
    if (voice.playing && voice.clip) {
      // Has to run before Halt, which clears the clip and the position handed over here.
      lost_->Start(static_cast<int>(i), voice.clip, voice.positionSeconds, voice.loop, voice.gain, voice.pitch);
    }
    Halt(voice);
  }
}

// While the device works its own clock moves the sounds, and realSeconds matters only once lost_
// has taken over.
void OpenAlBackend::Update(float realSeconds) {
  if (lost_) {
    lost_->Update(realSeconds);
    return;
  }
  MakeCurrent();
  // Checked before the voices are looked at; a source that stopped along with the device would
  // otherwise be taken for one that had played to its end.
  CheckConnected();
  if (lost_) return;
  for (Voice& voice : voices_) {
    if (!voice.playing || !voice.clip) continue;
    if (voice.clip->Streamed()) {
      UpdateStream(voice);
      continue;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    // A looping clip keeps playing through AL_LOOPING, so a source that is not playing has reached
    // its end.
    if (state != AL_PLAYING) {
      Halt(voice);
      continue;
    }
    ALfloat seconds = 0.0f;
    alGetSourcef(voice.source, AL_SEC_OFFSET, &seconds);
    voice.positionSeconds = seconds;
  }
  // Comes last, so clips released by the voices that ended in this pass can be purged at once.
  PurgeBuffers();
}

bool OpenAlBackend::IsPlaying(int voice) const {
  if (lost_) return lost_->IsPlaying(voice);
  return Valid(voice) && voices_[static_cast<size_t>(voice)].playing;
}

double OpenAlBackend::Position(int voice) const {
  if (lost_) return lost_->Position(voice);
  return Valid(voice) ? voices_[static_cast<size_t>(voice)].positionSeconds : 0.0;
}

void OpenAlBackend::BeginChanges() {
  if (lost_) return;
  MakeCurrent();
  // Holds back source and listener changes until EndChanges, so each BeginChanges needs its
  // matching call.
  if (deferredUpdates_) alDeferUpdatesSOFT();
}

void OpenAlBackend::EndChanges() {
  if (lost_) return;
  if (deferredUpdates_) alProcessUpdatesSOFT();
}

// Halts whatever the voice was playing, then sets gain, pitch and offset before alSourcePlay.
// playing becomes true only at the very end, so every early return leaves the voice idle.
void OpenAlBackend::Start(int index, ClipPtr clip, double fromSeconds, bool loop, float gain, float pitch) {
  if (lost_) {
    lost_->Start(index, std::move(clip), fromSeconds, loop, gain, pitch);
    return;
  }
  if (!Valid(index)) return;
  Voice& voice = voices_[static_cast<size_t>(index)];
  Halt(voice);
  if (!clip) return;
  voice.clip = std::move(clip);
  voice.loop = loop;
  const AudioClip& c = *voice.clip;
  const double from = std::clamp(fromSeconds, 0.0, c.LengthSeconds());
  alSourcef(voice.source, AL_GAIN, gain);
  alSourcef(voice.source, AL_PITCH, pitch);
  voice.gain = gain;
  voice.pitch = pitch;
  if (c.Streamed()) {
    std::string error;
    voice.stream = decoder_ ? decoder_->OpenStream(c, error) : nullptr;
    if (!voice.stream) {
      // Logged once per backend, so a sound that is retried over and over does not flood the log.
      if (!streamErrorLogged_) log_.Error("could not stream the sound \"" + c.name + "\": " + error);
      streamErrorLogged_ = true;
      voice.clip.reset();
      return;
    }
    // Seconds become whole frames: 1.5 s at 44100 Hz is frame 66150.
    voice.nextFrame = static_cast<int64_t>(from * c.sampleRate);
    if (voice.nextFrame > 0 && !voice.stream->Seek(voice.nextFrame)) voice.nextFrame = 0;
    // Must be off for a stream: a looping source would repeat its queued pieces and never report
    // them as processed, so no new ones would be read. QueueNext does the looping.
    alSourcei(voice.source, AL_LOOPING, AL_FALSE);
    FillStream(voice);
    // Happens when a sound that does not loop starts at its very end.
    if (voice.queued.empty()) {
      Halt(voice);
      return;
    }
  } else {
    const ALuint buffer = c.samples.empty() ? 0 : BufferFor(voice.clip);
    if (buffer == 0) {
      voice.clip.reset();
      return;
    }
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(voice.source, AL_SEC_OFFSET, static_cast<ALfloat>(from));
  }
  alSourcePlay(voice.source);
  voice.playing = true;
  voice.positionSeconds = from;
}

void OpenAlBackend::Stop(int index) {
  if (lost_) {
    lost_->Stop(index);
    return;
  }
  if (Valid(index)) Halt(voices_[static_cast<size_t>(index)]);
}

void OpenAlBackend::Seek(int index, double seconds) {
  if (lost_) {
    lost_->Seek(index, seconds);
    return;
  }
  if (!Valid(index)) return;
  Voice& voice = voices_[static_cast<size_t>(index)];
  if (!voice.playing || !voice.clip) return;
  const AudioClip& c = *voice.clip;
  const double at = std::clamp(seconds, 0.0, c.LengthSeconds());
  if (!c.Streamed()) {
    alSourcef(voice.source, AL_SEC_OFFSET, static_cast<ALfloat>(at));
    voice.positionSeconds = at;
    return;
  }
  // Pieces already queued belong to the old place, so they are dropped. Halt would also release
  // the clip and the stream, which are still needed here.
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);
  voice.queued.clear();
  // Lets UpdateStream refill again when the clip had already been read to its end.
  voice.endOfClip = false;
  voice.nextFrame = static_cast<int64_t>(at * c.sampleRate);
  if (!voice.stream->Seek(voice.nextFrame)) {
    voice.stream->Seek(0);
    voice.nextFrame = 0;
  }
  FillStream(voice);
  if (voice.queued.empty()) {
    Halt(voice);
    return;
  }
  alSourcePlay(voice.source);
  voice.positionSeconds = static_cast<double>(voice.nextFrame > 0 ? at : 0.0);
}

// Passes on only what differs from the last values sent, so it can be called with unchanged values
// at little cost.
void OpenAlBackend::Set(int index, float gain, float pitch, bool loop) {
  if (lost_) {
    lost_->Set(index, gain, pitch, loop);
    return;
  }
  if (!Valid(index)) return;
  Voice& voice = voices_[static_cast<size_t>(index)];
  if (gain != voice.gain) {
    alSourcef(voice.source, AL_GAIN, gain);
    voice.gain = gain;
  }
  if (pitch != voice.pitch) {
    alSourcef(voice.source, AL_PITCH, pitch);
    voice.pitch = pitch;
  }
  if (loop != voice.loop) {
    voice.loop = loop;
    // A streamed clip needs no call, because QueueNext looks at voice.loop when it reaches the
    // end.
    if (voice.clip && !voice.clip->Streamed()) alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
}

void OpenAlBackend::SetListenerGain(float gain) {
  // listenerGain_ starts at -1, so the first real volume is sent even when it is 1.
  if (lost_ || gain == listenerGain_) return;
  alListenerf(AL_GAIN, gain);
  listenerGain_ = gain;
}

}  // namespace engine::openal
