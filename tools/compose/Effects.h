#pragma once

#include <string>
#include <vector>

namespace compose {

struct Effect {
  std::string name;            // the file name without extension
  std::vector<double> samples;  // mono, at kRate
};

// Every sound effect of the game, each brought to the same peak.
std::vector<Effect> AllEffects();

}  // namespace compose
