#pragma once

#include "engine/Component.h"

namespace engine {
class AudioMixer;
}

namespace game {

// Reports "GameStarted" before its first frame in a level: the scene's name,
// the match settings and the two mixer volumes.
class AnalyticsGameStart : public engine::Component {
 public:
  engine::AudioMixer* myMixer = nullptr;  // not owned; the runtime's mixer when left empty

  // Sends nothing without a match settings registry.
  void ReportPlayerCount();

  void Start() override { ReportPlayerCount(); }
};

}  // namespace game
