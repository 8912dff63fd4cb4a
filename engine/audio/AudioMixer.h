#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Named groups that audio players send their sound through ("Music",
// "Effects"). Each group's gain is an exposed parameter in decibels
// ("MusicVolume"), which sound switches and sliders set by name.
class AudioMixer {
 public:
  // At or below this a group is silent.
  static constexpr float kSilenceDb = -80.0f;
  // The loudest a group can be made: ten times its own level.
  static constexpr float kMaxDb = 20.0f;

  // Adds a group and the parameter that sets its gain; a group of the same
  // name is replaced.
  void AddGroup(std::string groupName, std::string parameterName, float volumeDb = 0.0f);

  // Sets an exposed parameter in decibels. False, and nothing changes, for a
  // name the mixer does not expose or a value that is not a number. The value
  // is kept as given; only the gain it yields is bounded.
  bool SetFloat(std::string_view parameterName, float valueDb);
  // The parameter's value in decibels; nullopt for a name it does not expose.
  std::optional<float> GetFloat(std::string_view parameterName) const;

  // The linear gain of a group (1 at 0 dB, 0 at or below -80 dB, at most 10).
  // A player that names no group, or one the mixer does not have, is not
  // attenuated.
  float GroupGain(std::string_view groupName) const;

  // 10^(dB/20), 0 at or below kSilenceDb, bounded by kMaxDb.
  static float DecibelsToGain(float valueDb);

 private:
  struct Group {
    std::string name;
    std::string parameter;
    float volumeDb = 0.0f;
  };
  std::vector<Group> groups_;
};

}  // namespace engine
