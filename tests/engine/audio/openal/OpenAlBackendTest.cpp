/*
 * Runs the OpenAL backend against a device that writes a WAV file, then measures the recording to
 * judge what was heard; a second test covers running without a device. Sound on the device
 * advances with the real clock, so the first test steps in real time, while the silent one can
 * step fixed frames. The recording can be read only after the backend has been dropped, and the
 * device test skips itself when the wave writer does not open.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenAudio.h"
#include "tests/engine/audio/WaveOutput.h"

namespace engine {
namespace {

using testing::RunInRealTime;
using testing::Wave;
using testing::WaveOutput;

// A runtime whose sound goes to the wave writer.
struct OnDevice {
  OnDevice() {
    const WaveOutput& wave = WaveOutput::Get();
    // An old recording must go first, or a device that failed to open could leave the previous
    // test's file to be measured.
    std::filesystem::remove(wave.wav);
    rt.log().SetEchoToStderr(false);
    rt.log().StartCapture();
    openal::UseOpenAl(rt);
    const std::vector<std::string> said = rt.log().CapturedTexts(LogLevel::Info);
    // Exactly one info line naming the wave writer counts as success; otherwise the first line is
    // kept as the reason for skipping.
    onDevice = said.size() == 1 && said[0] == "sound: OpenAL Soft on \"Wave File Writer\"";
    if (!said.empty()) why = said[0];
  }
  // Closes the device, which finishes the file, and reads it.
  std::optional<Wave> Recording() {
    rt.audio().SetBackend(nullptr);
    return Wave::Read(WaveOutput::Get().wav);
  }

  Runtime rt;
  bool onDevice = false;
  std::string why;
};

void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT needs a function returning void, and on failure it leaves only this helper, not the
  // test that called it.
  ASSERT_NE(file, nullptr);
  // The count is in frames, not samples: stereo data holds two samples a frame.
  sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels)));
  sf_close(file);
}

TEST(OpenAlBackend, StreamsAFileWithoutGapsAndLoopsItSeamlessly) {
  OnDevice device;
  if (!device.onDevice) GTEST_SKIP() << "OpenAL Soft's wave writer cannot run here: " << device.why;
  // 264 whole cycles in 0.6 s, so the loop joins without a step; at 44.1 kHz
  // the file spans four stream buffers, so every refill is crossed too.
  const std::filesystem::path file = WaveOutput::Get().folder / "tone.wav";
  WriteWav(file, testing::Tone(440.0, 0.6, 0.5, 2), 2, 44100);
  ClipPtr clip = device.rt.audio().LoadClip(file, ClipLoading::Stream);
  ASSERT_NE(clip, nullptr);
  ASSERT_TRUE(clip->Streamed());
  EXPECT_NEAR(clip->LengthSeconds(), 0.6, 1e-6);

  AudioSource& source = device.rt.CreateEntity("music").AddComponent<AudioSource>();
  source.playOnStart = false;
  source.clip = clip;
  source.loop = true;
  source.Play();
  std::vector<float> positions;
  // The callback serves as a per-frame hook; returning false keeps the run going for its full
  // time.
  RunInRealTime(device.rt, 1.7, [&] {
    positions.push_back(source.Time());
    return false;
  });
  EXPECT_TRUE(source.IsPlaying());
  int wraps = 0;
  for (size_t i = 1; i < positions.size(); ++i) {
    EXPECT_GE(positions[i], 0.0f);
    EXPECT_LT(positions[i], 0.6f);
    // A fall of more than half the clip marks a jump back to the start. In 1.7 s a clip of 0.6 s
    // gets round twice, with some time to spare.
    if (positions[i] < positions[i - 1] - 0.3f) ++wraps;
  }
  EXPECT_GE(wraps, 2);
  source.Stop();
  // Keeps the device running after the stop, so the file also holds the silence that the last
  // checks measure.
  RunInRealTime(device.rt, 0.3);

  std::optional<Wave> wave = device.Recording();
  ASSERT_TRUE(wave);
  const std::optional<double> start = wave->Find(0.0, -30.0, true);
  ASSERT_TRUE(start);
  const double steady = wave->MedianDb(*start + 0.05, *start + 1.5);
  // A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354, which is near -9 dBFS.
  EXPECT_NEAR(steady, 20.0 * std::log10(0.5 / std::sqrt(2.0)), 1.0);
  // Not one 20 ms stretch of the looping stream drops out or jumps.
  for (double at = *start + 0.05; at < *start + 1.5; at += 0.01) {
    EXPECT_NEAR(wave->WindowDb(at), steady, 1.0) << "at " << at - *start << " s into the tone";
  }
  // The end is the first window 60 dB under the tone; 50 ms later nothing above a ten-thousandth
  // of full scale may remain.
  const std::optional<double> end = wave->Find(*start + 1.5, steady - 60.0, false);
  ASSERT_TRUE(end);
  EXPECT_LT(wave->PeakAfter(*end + 0.05), 1e-4);
}

TEST(UseOpenAl, WithoutADeviceTheGameRunsSilentOnTheSameClockWithOneLine) {
  WaveOutput::Get();
  struct Case {
    openal::AudioOutput output;
    const char* deviceName;
    const char* line;
  };
  const Case cases[] = {
      {openal::AudioOutput::Device, "No Such Device", "sound: no audio device (none could be opened), the game runs silent"},
      {openal::AudioOutput::Silent, "", "sound: off (headless), the game runs silent"},
  };
  const std::filesystem::path file = WaveOutput::Get().folder / "short.wav";
  WriteWav(file, testing::Tone(440.0, 0.5, 0.5, 1), 1, 44100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Runtime rt;
    rt.log().SetEchoToStderr(false);
    rt.log().StartCapture();
    openal::UseOpenAl(rt, c.output, c.deviceName);
    EXPECT_EQ(rt.log().CapturedTexts(LogLevel::Info), std::vector<std::string>{c.line});
    EXPECT_TRUE(rt.log().CapturedTexts(LogLevel::Error).empty());
    // The files still load, for their lengths, and play out in real time.
    AudioSource& source = rt.CreateEntity("effect").AddComponent<AudioSource>();
    source.playOnStart = false;
    source.clip = rt.audio().LoadClip(file);
    ASSERT_NE(source.clip, nullptr);
    source.Play();
    rt.StepFrames(20, 0.02f);
    // The first of the 20 frames only starts the sound as it ends, so 19 * 0.02 = 0.38 s have
    // played. Ten more frames pass the clip's 0.5 s.
    EXPECT_NEAR(source.Time(), 0.38f, 1e-3f);
    rt.StepFrames(10, 0.02f);
    EXPECT_FALSE(source.IsPlaying());
  }
}

}  // namespace
}  // namespace engine
