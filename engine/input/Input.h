#pragma once

#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/input/Keys.h"

namespace engine {

class Runtime;

enum class PadButton { A, B, X, Y, Start, Back, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight };

// What a platform backend reports, in the order it happened.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, PadConnected, PadDisconnected, PadButtonDown, FocusLost };
  Kind kind = Kind::KeyDown;
  int pointerId = 0;     // the mouse is 0, fingers count from 1
  Vec2 pixel;            // window pixels, y down
  Key key = Key::None;
  bool repeat = false;   // a held key repeating
  int pad = 0;           // the pad's own number while it is connected
  PadButton button = PadButton::A;
  double timeSeconds = 0.0;  // when it happened (any clock, used for latency)
};

// The runtime's input: backends push events at any time between frames;
// the runtime hands them out at the start of its next frame, before the
// physics steps, oldest first:
//   - a bound key (Escape, F3, a pad's start or back) runs its bindings;
//   - a seat's key, a pad's face button or a finger on a seat's button goes
//     to the seat registry;
//   - arrows, Tab, Enter and Space, a pad's d-pad and its A while a control
//     has the focus drive the overlay's controls.
class Input {
 public:
  explicit Input(Runtime& runtime) : runtime_(runtime) {}

  void Push(const InputEvent& event) { queue_.push_back(event); }
  size_t QueuedCount() const { return queue_.size(); }
  // Called by the runtime at the start of a frame.
  void Deliver();

  using Binding = uint64_t;
  // Runs `action` whenever the key goes down (not on repeats). The caller
  // unbinds before whatever the action touches goes away.
  Binding BindKey(Key key, std::function<void()> action);
  void Unbind(Binding binding);

  // The window lost the keyboard focus (another program came to the front).
  Event<> focusLost;

 private:
  void DeliverKey(const InputEvent& event);
  void DeliverPadButton(const InputEvent& event);
  bool RunBindings(Key key);

  Runtime& runtime_;  // owns this
  std::vector<InputEvent> queue_;
  struct Bound {
    Binding id = 0;
    Key key = Key::None;
    std::function<void()> action;
  };
  std::vector<Bound> bindings_;
  Binding lastBinding_ = 0;
};

}  // namespace engine
