/*
 * Samples keyframe tracks at a time and folds the results into one offset per entity. The number
 * and colour samplers share one key search and pass in how to read a key and how to mix two. Apply
 * then adds moves and rotations and multiplies scales, alpha and tint, so several tracks on one
 * property combine; for the sprite frame the last track applied wins.
 */
#include "engine/animation/AnimationTrack.h"

namespace engine {

namespace {

template <class T, class Get, class Mix>
T SampleKeys(const std::vector<Keyframe>& keys, float t, Get get, Mix mix) {
  if (keys.empty()) return T{};
  if (t <= keys.front().timeSeconds) return get(keys.front());
  for (size_t i = 1; i < keys.size(); ++i) {
    const Keyframe& b = keys[i];
    // Of two keys at the same time, a sample exactly then takes the earlier one, and later samples
    // blend from the second, which makes a jump.
    if (t > b.timeSeconds) continue;
    const Keyframe& a = keys[i - 1];
    const float span = b.timeSeconds - a.timeSeconds;
    // Keys at 1 s and 3 s sampled at 1.5 s give f = 0.25.
    const float f = span > 0.0f ? (t - a.timeSeconds) / span : 1.0f;
    return mix(get(a), get(b), f);
  }
  return get(keys.back());
}

}  // namespace

float AnimationTrack::Sample(float timeSeconds) const {
  return SampleKeys<float>(
      keys, timeSeconds, [](const Keyframe& k) { return k.value; }, [](float a, float b, float f) { return a + (b - a) * f; });
}

Color AnimationTrack::SampleColor(float timeSeconds) const {
  return SampleKeys<Color>(
      keys, timeSeconds, [](const Keyframe& k) { return k.color; },
      [](Color a, Color b, float f) {
        return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
      });
}

void VisualOffset::Apply(const AnimationTrack& track, float timeSeconds) {
  switch (track.property) {
    case TrackProperty::MoveX: move.x += track.Sample(timeSeconds); break;
    case TrackProperty::MoveY: move.y += track.Sample(timeSeconds); break;
    case TrackProperty::Rotate: rotationDegrees += track.Sample(timeSeconds); break;
    case TrackProperty::Scale: {
      const float s = track.Sample(timeSeconds);
      scale = {scale.x * s, scale.y * s};
      break;
    }
    case TrackProperty::ScaleX: scale.x *= track.Sample(timeSeconds); break;
    case TrackProperty::ScaleY: scale.y *= track.Sample(timeSeconds); break;
    case TrackProperty::Alpha: alpha *= track.Sample(timeSeconds); break;
    case TrackProperty::Tint: {
      const Color c = track.SampleColor(timeSeconds);
      tint = {tint.r * c.r, tint.g * c.g, tint.b * c.b, tint.a * c.a};
      break;
    }
    case TrackProperty::Frame: {
      // Frames step: the key at or before the time holds until the next.
      int f = -1;
      for (const Keyframe& k : track.keys) {
        // The f < 0 test lets the first key hold before its time: keys 4 at 1 s and 7 at 2 s give
        // 4 at 0.5 s and at 1.5 s, then 7 from 2 s.
        if (k.timeSeconds <= timeSeconds || f < 0) f = static_cast<int>(k.value);
      }
      frame = f;
      break;
    }
  }
}

}  // namespace engine
