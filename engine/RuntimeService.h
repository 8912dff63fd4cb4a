#pragma once

namespace engine {

class Runtime;

// Something outside the game that the application hands its runtime at
// start: the ad networks, analytics, remote settings, the desktop. The
// runtime owns it, calls BeginFrame at the start of every frame on the main
// thread (where work done in the background is handed to the game, so every
// notification arrives on the main thread) and destroys it after every
// entity, so components may still reach it in OnDestroy.
class RuntimeService {
 public:
  virtual ~RuntimeService() = default;
  virtual void BeginFrame(Runtime& /*runtime*/) {}
};

}  // namespace engine
