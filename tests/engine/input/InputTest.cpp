/*
 * Pushes hand-made events into the input queue and steps the runtime, since nothing is handled
 * before the next frame starts. From there an event may run a bound action, press a seat or go to
 * a focused control, and the tests record which of these happened and when. Every check therefore
 * follows a Step, apart from one that shows the queue waiting.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

InputEvent KeyDown(Key key) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.key = key;
  return e;
}

InputEvent PadDown(int pad, PadButton button) {
  InputEvent e;
  e.kind = InputEvent::Kind::PadButtonDown;
  e.pad = pad;
  e.button = button;
  return e;
}

// Counts physics steps, so a test can tell when in the frame a press came.
class StepCounter : public Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST(Input, SeatPressesArriveAtTheStartOfTheNextFrameBeforeItsPhysicsSteps) {
  Runtime rt;
  StepCounter& counter = rt.CreateEntity("counter").AddComponent<StepCounter>();
  rt.Step(0.02f);
  std::vector<int> stepsAtPress;
  rt.seats().onSeatPressed.Subscribe([&](const SeatPress&) { stepsAtPress.push_back(counter.steps); });

  rt.input().Push(KeyDown(Key::Q));
  rt.input().Push(KeyDown(Key::Q));
  EXPECT_TRUE(stepsAtPress.empty());  // nothing until the frame starts
  // A long frame owes three physics steps; both presses come before them.
  rt.Step(0.06f);
  // Both presses saw the single step of the first frame; the three steps owed by 0.06 s came after
  // them, making four.
  EXPECT_EQ(stepsAtPress, (std::vector<int>{1, 1}));
  EXPECT_EQ(counter.steps, 4);
  rt.Step(0.02f);
  EXPECT_EQ(stepsAtPress.size(), 2u);
}

TEST(Input, BoundKeysRunTheirActionAndRepeatsDoNot) {
  Runtime rt;
  int escapes = 0;
  const Input::Binding binding = rt.input().BindKey(Key::Escape, [&] { ++escapes; });
  int pauses = 0;
  rt.input().BindKey(Key::GamepadStart, [&] { ++pauses; });
  InputEvent repeat = KeyDown(Key::Escape);
  repeat.repeat = true;
  rt.input().Push(KeyDown(Key::Escape));
  rt.input().Push(repeat);
  // A pad's Start button arrives at the action bound to Key::GamepadStart, so pads share the key
  // bindings.
  rt.input().Push(PadDown(1, PadButton::Start));
  rt.Step(0.02f);
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(pauses, 1);
  rt.input().Unbind(binding);
  rt.input().Push(KeyDown(Key::Escape));
  rt.Step(0.02f);
  EXPECT_EQ(escapes, 1);

  int lost = 0;
  rt.input().focusLost.Subscribe([&] { ++lost; });
  InputEvent focus;
  focus.kind = InputEvent::Kind::FocusLost;
  rt.input().Push(focus);
  rt.Step(0.02f);
  EXPECT_EQ(lost, 1);
}

TEST(Input, APadPressesItsSeatUnlessAFocusedControlTakesItsA) {
  Runtime rt;
  NullRenderBackend backend;
  rt.SetRenderBackend(&backend);
  std::vector<int> seats;
  rt.seats().onSeatPressed.Subscribe([&](const SeatPress& p) { seats.push_back(p.seat); });
  rt.seats().SetHumanSeats(3);
  InputEvent plug;
  plug.kind = InputEvent::Kind::PadConnected;
  // The pad's number is only an id: 42 is far above the seat numbers, yet the pad gets seat 0.
  plug.pad = 42;
  rt.input().Push(plug);
  rt.input().Push(PadDown(42, PadButton::A));
  rt.input().Push(PadDown(42, PadButton::Y));
  rt.Step(0.02f);
  EXPECT_EQ(seats, (std::vector<int>{0, 0}));

  // A ready button on the screen takes the focus and with it the A button;
  // the other face buttons still press the seat.
  Entity& ready = rt.CreateEntity("ready");
  ready.AddComponent<Image>();
  int readyPresses = 0;
  ready.AddComponent<Button>().onClick.Add([&] { ++readyPresses; });
  // This frame lets the button take the focus before the next A is pushed.
  rt.Step(0.02f);
  rt.input().Push(PadDown(42, PadButton::A));
  rt.input().Push(PadDown(42, PadButton::B));
  rt.Step(0.02f);
  EXPECT_EQ(readyPresses, 1);
  // Only B added a seat press; the A pushed before it went to the button.
  EXPECT_EQ(seats, (std::vector<int>{0, 0, 0}));

  InputEvent unplug;
  unplug.kind = InputEvent::Kind::PadDisconnected;
  unplug.pad = 42;
  rt.input().Push(unplug);
  rt.Step(0.02f);
  // Unplugging frees the seat, so it no longer has a device.
  EXPECT_FALSE(rt.seats().DeviceOfSeat(0).has_value());
}

}  // namespace
}  // namespace engine
