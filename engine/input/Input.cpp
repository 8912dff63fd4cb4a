/*
 * Hands queued input events to whatever acts on them, in the order they were pushed. Deliver sends
 * pointers to the overlay and pad arrivals and departures to the seat registry. Keys and pad
 * buttons go through their own routines, which try the possible takers in a fixed order and stop
 * at the first that accepts. A seat press is only queued in the registry here; the registry's own
 * Deliver raises it.
 */
#include "engine/input/Input.h"

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Input::Binding Input::BindKey(Key key, std::function<void()> action) {
  // Ids start at 1 and are not reused, so a zero Binding matches nothing in Unbind.
  bindings_.push_back({++lastBinding_, key, std::move(action)});
  return lastBinding_;
}

void Input::Unbind(Binding binding) {
  std::erase_if(bindings_, [&](const Bound& b) { return b.id == binding; });
}

// Returns whether the key had a binding, which DeliverKey takes as the key being used up. An
// action unbound by an earlier one in the same round still runs.
bool Input::RunBindings(Key key) {
  std::vector<std::function<void()>> due;
  for (const Bound& b : bindings_) {
    if (b.key == key) due.push_back(b.action);
  }
  // Copies: an action may bind or unbind.
  for (const auto& action : due) action();
  return !due.empty();
}

void Input::Deliver() {
  std::vector<InputEvent> events;
  // Emptying the queue first means an event pushed by a handler waits for the next Deliver instead
  // of growing the list being walked.
  events.swap(queue_);
  UiSystem& ui = runtime_.ui();
  SeatRegistry& seats = runtime_.seats();
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::PointerDown: ui.PointerDown(e.pointerId, e.pixel, e.timeSeconds); break;
      case InputEvent::Kind::PointerMove: ui.PointerMove(e.pointerId, e.pixel); break;
      case InputEvent::Kind::PointerUp: ui.PointerUp(e.pointerId, e.pixel); break;
      case InputEvent::Kind::KeyDown: DeliverKey(e); break;
      case InputEvent::Kind::PadConnected: seats.Connect({DeviceKind::Gamepad, e.pad}); break;
      case InputEvent::Kind::PadDisconnected: seats.Disconnect({DeviceKind::Gamepad, e.pad}); break;
      case InputEvent::Kind::PadButtonDown: DeliverPadButton(e); break;
      case InputEvent::Kind::FocusLost: focusLost.Raise(); break;
    }
  }
}

void Input::DeliverKey(const InputEvent& e) {
  UiSystem& ui = runtime_.ui();
  switch (e.key) {
    // Directions have y up, unlike pointer pixels. These cases come before the repeat check, so a
    // held arrow or Tab keeps moving the focus.
    case Key::Up: ui.Navigate({0.0f, 1.0f}); return;
    case Key::Down: ui.Navigate({0.0f, -1.0f}); return;
    case Key::Left: ui.Navigate({-1.0f, 0.0f}); return;
    case Key::Right: ui.Navigate({1.0f, 0.0f}); return;
    case Key::Tab: ui.FocusNext(1); return;
    default: break;
  }
  if (e.repeat) return;
  // Bindings win over seat keys, and seat keys over activation: if Space is a seat's key, it
  // presses the seat and leaves the focused control alone.
  if (RunBindings(e.key)) return;
  if (runtime_.seats().PressKey(e.key, e.timeSeconds)) return;
  if (e.key == Key::Return || e.key == Key::KeypadEnter || e.key == Key::Space) ui.ActivateFocused();
}

void Input::DeliverPadButton(const InputEvent& e) {
  UiSystem& ui = runtime_.ui();
  switch (e.button) {
    case PadButton::Start: RunBindings(Key::GamepadStart); return;
    case PadButton::Back: RunBindings(Key::GamepadBack); return;
    case PadButton::DpadUp: ui.Navigate({0.0f, 1.0f}); return;
    case PadButton::DpadDown: ui.Navigate({0.0f, -1.0f}); return;
    case PadButton::DpadLeft: ui.Navigate({-1.0f, 0.0f}); return;
    case PadButton::DpadRight: ui.Navigate({1.0f, 0.0f}); return;
    case PadButton::A:
      // A focused control takes the A button; otherwise it is a face button
      // like the others and presses the pad's seat.
      if (ui.ActivateFocused()) return;
      break;
    default: break;
  }
  runtime_.seats().PressDevice({DeviceKind::Gamepad, e.pad}, e.timeSeconds);
}

}  // namespace engine
