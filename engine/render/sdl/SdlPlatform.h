#pragma once

#include <SDL.h>

#include <map>
#include <string>

namespace engine {
class Runtime;
}

namespace engine::sdl {

struct WindowOptions {
  std::string title = "Gravitag";
  int widthPoints = 1280;
  int heightPoints = 720;
  bool fullscreen = false;
  // Present in step with the display; off for runs as fast as the machine
  // allows.
  bool vsync = true;
  // Use SDL's software renderer even where a GPU is there (benchmarks).
  bool software = false;
};

// The window, its renderer and the devices SDL reports: keys, the mouse,
// fingers on a touch screen and hot-plugged game controllers, all turned
// into the runtime's input events. F11 switches full screen here and goes no
// further.
class SdlPlatform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // False, with the reason in `error`, when there is no display or no renderer.
  bool Open(const WindowOptions& options, std::string* error);
  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  // The name of SDL's renderer in use ("software", "opengl", ...).
  std::string RendererName() const;

  // Hands every event that came since the last call to the runtime's input.
  void PumpEvents(Runtime& runtime);
  bool QuitRequested() const { return quit_; }
  void ToggleFullscreen();

 private:
  void OpenPad(int joystickIndex, Runtime& runtime, double now);
  int FingerPointer(SDL_FingerID finger);
  float PixelsPerPoint() const;

  SDL_Window* window_ = nullptr;      // owned
  SDL_Renderer* renderer_ = nullptr;  // owned
  bool initialised_ = false;
  bool quit_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;  // owned
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine::sdl
