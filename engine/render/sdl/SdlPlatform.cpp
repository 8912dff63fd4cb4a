/*
 * Opens the SDL window and renderer and turns SDL's event queue into the runtime's input events.
 * Open has to succeed before PumpEvents, which then drains the queue once per call and pushes each
 * translated event with a time stamp and, for pointers, a position in output pixels. Two maps
 * carry state between calls: the open controllers by SDL instance id, and the small pointer
 * numbers given to fingers that are down. A quit request is only recorded, for the caller to read.
 */
#include "engine/render/sdl/SdlPlatform.h"

#include <chrono>

#include "engine/Runtime.h"
#include "engine/input/Input.h"

namespace engine::sdl {

namespace {

// A steady clock does not jump when the system time is set, so differences between event times
// stay meaningful. The value itself is not a time of day.
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns false, leaving out untouched, for buttons the engine has no name for; PumpEvents drops
// those.
bool PadButtonOf(Uint8 button, PadButton* out) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: *out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: *out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: *out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: *out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_START: *out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: *out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *out = PadButton::DpadRight; return true;
    default: return false;
  }
}

}  // namespace

// Takes things down in the reverse order of Open: controllers and renderer before the window, and
// SDL itself last, because the close calls need SDL still running. Each step checks its own
// member, so this also cleans up after an Open that failed halfway.
SdlPlatform::~SdlPlatform() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (initialised_) SDL_Quit();
}

bool SdlPlatform::Open(const WindowOptions& options, std::string* error) {
  // Fingers press the seat buttons themselves; a finger must not also
  // arrive as a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The reverse also holds: a mouse click must not arrive a second time as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Sets linear filtering as the default for textures created later; a texture can still set its
  // own scale mode.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A full-screen window stays up when the focus moves to another display.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (options.software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The software renderer's picture goes to the window as it is, not
    // through a GPU renderer (which on a virtual display is itself a
    // software rasteriser, and costs as much again).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // The hints come before this call, since SDL reads some of them only while it starts up.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // Set as soon as SDL is running, so the destructor shuts it down even if the window or renderer
  // below cannot be made.
  initialised_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.widthPoints,
                             options.heightPoints, flags);
  if (!window_) {
    if (error) *error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (!options.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
  // Reached either because software was asked for or because no accelerated renderer could be
  // made, so a machine without a usable GPU still gets a picture. Both attempts ask for render
  // targets, which the render backend draws its background and layers into.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE | vsync);
  if (!renderer_) {
    if (error) *error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

std::string SdlPlatform::RendererName() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
  return info.name ? info.name : "unknown";
}

void SdlPlatform::ToggleFullscreen() {
  if (!window_) return;
  // The desktop full-screen flag includes the plain full-screen bit, so this test is true for
  // either mode.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Mouse events come in window points while drawing is in pixels. A window 1280 points wide with an
// output of 2560 pixels gives 2. Only the widths are compared, and a window reported as zero wide
// gives 1.
float SdlPlatform::PixelsPerPoint() const {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  SDL_GetWindowSize(window_, &ww, &wh);
  return ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
}

// Gives a finger the lowest number from 1 up that no other finger holds, and keeps it until the
// finger lifts; 0 is the mouse. With fingers on 1 and 3, a new one gets 2.
int SdlPlatform::FingerPointer(SDL_FingerID finger) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  int id = 1;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [f, p] : fingers_) taken = taken || p == id;
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

// The joystick index is only a position in SDL's current device list, so the pad is stored under
// its instance id, which stays the same while it is plugged in and is what later events carry.
void SdlPlatform::OpenPad(int joystickIndex, Runtime& runtime, double now) {
  if (!SDL_IsGameController(joystickIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(joystickIndex);
  if (!pad) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  // SDL counts opens of the same controller, so closing here gives back just the extra one and the
  // stored handle stays valid.
  if (pads_.contains(id)) {
    SDL_GameControllerClose(pad);
    return;
  }
  pads_[id] = pad;
  InputEvent e;
  e.kind = InputEvent::Kind::PadConnected;
  e.pad = static_cast<int>(id);
  e.timeSeconds = now;
  runtime.input().Push(e);
  runtime.log().Info("gamepad connected: " + std::string(SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
}

void SdlPlatform::PumpEvents(Runtime& runtime) {
  Input& input = runtime.input();
  const float ppp = PixelsPerPoint();
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // Stamped when the event is taken from the queue, not when the device produced it.
    const double now = NowSeconds();
    InputEvent e;
    e.timeSeconds = now;
    switch (ev.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          e.kind = InputEvent::Kind::FocusLost;
          input.Push(e);
        }
        break;
      case SDL_KEYDOWN:
        if (ev.key.keysym.scancode == SDL_SCANCODE_F11) {
          // Key repeats are ignored, or holding F11 would flip the mode back and forth.
          if (!ev.key.repeat) ToggleFullscreen();
          break;
        }
        e.kind = InputEvent::Kind::KeyDown;
        // This cast relies on the values of Key being SDL scancodes, so the two must stay in step.
        e.key = static_cast<Key>(ev.key.keysym.scancode);
        e.repeat = ev.key.repeat != 0;
        input.Push(e);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Clicks that SDL makes from touches are dropped here as well, since the finger events
        // already report them. Only the left button counts as a pointer.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
        e.pointerId = 0;
        e.pixel = {static_cast<float>(ev.button.x) * ppp, static_cast<float>(ev.button.y) * ppp};
        input.Push(e);
        break;
      case SDL_MOUSEMOTION:
        // Movement without the left button held is not passed on, so the input sees drags but no
        // hovering.
        if (ev.motion.which == SDL_TOUCH_MOUSEID || (ev.motion.state & SDL_BUTTON_LMASK) == 0) break;
        e.kind = InputEvent::Kind::PointerMove;
        e.pointerId = 0;
        e.pixel = {static_cast<float>(ev.motion.x) * ppp, static_cast<float>(ev.motion.y) * ppp};
        input.Push(e);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        e.kind = ev.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                 : ev.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                           : InputEvent::Kind::PointerMove;
        e.pointerId = FingerPointer(ev.tfinger.fingerId);
        // SDL gives finger positions as fractions of the window, so they scale by the output size
        // and not by the points ratio: 0.5 across a 2560 pixel output is 1280.
        e.pixel = {ev.tfinger.x * static_cast<float>(outputW), ev.tfinger.y * static_cast<float>(outputH)};
        // The number was read into the event above, so it can be freed now for the next finger
        // that comes down.
        if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
        input.Push(e);
        break;
      case SDL_CONTROLLERDEVICEADDED: OpenPad(ev.cdevice.which, runtime, now); break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        // On removal SDL sends the instance id, where the added event carries a device index; this
        // is why the map can be searched with it directly. Pads that were not opened here are
        // ignored.
        auto it = pads_.find(ev.cdevice.which);
        if (it == pads_.end()) break;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        e.kind = InputEvent::Kind::PadDisconnected;
        e.pad = static_cast<int>(ev.cdevice.which);
        input.Push(e);
        runtime.log().Info("gamepad disconnected");
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN: {
        PadButton button;
        if (!PadButtonOf(ev.cbutton.button, &button)) break;
        e.kind = InputEvent::Kind::PadButtonDown;
        e.pad = static_cast<int>(ev.cbutton.which);
        e.button = button;
        input.Push(e);
        break;
      }
      default: break;
    }
  }
}

}  // namespace engine::sdl
