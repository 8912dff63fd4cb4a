/*
 * Keeps each group's level in decibels as it was set and turns it into a linear factor only when a
 * group's gain is asked for. Lookups search the list by name.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace engine {

void AudioMixer::AddGroup(std::string groupName, std::string parameterName, float volumeDb) {
  // Keeps group names unique; a replaced group moves to the end of the list.
  std::erase_if(groups_, [&](const Group& g) { return g.name == groupName; });
  groups_.push_back({std::move(groupName), std::move(parameterName), std::isnan(volumeDb) ? 0.0f : volumeDb});
}

bool AudioMixer::SetFloat(std::string_view parameterName, float valueDb) {
  if (std::isnan(valueDb)) return false;
  bool found = false;
  // Has no early exit, because groups that share a parameter change together.
  for (Group& g : groups_) {
    if (g.parameter == parameterName) {
      g.volumeDb = valueDb;
      found = true;
    }
  }
  return found;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameterName) const {
  for (const Group& g : groups_) {
    if (g.parameter == parameterName) return g.volumeDb;
  }
  return std::nullopt;
}

float AudioMixer::GroupGain(std::string_view groupName) const {
  if (groupName.empty()) return 1.0f;
  for (const Group& g : groups_) {
    if (g.name == groupName) return DecibelsToGain(g.volumeDb);
  }
  return 1.0f;
}

float AudioMixer::DecibelsToGain(float valueDb) {
  if (!(valueDb > kSilenceDb)) return 0.0f;  // also NaN
  if (valueDb > kMaxDb) valueDb = kMaxDb;
  // -20 dB gives 0.1, and 6 dB about 2.
  return std::pow(10.0f, valueDb / 20.0f);
}

}  // namespace engine
