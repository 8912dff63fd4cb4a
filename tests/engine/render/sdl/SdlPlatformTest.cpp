// SDL's own devices, without a display: SDL's dummy video driver gives a
// window and a software renderer, and a virtual game controller stands in
// for a pad plugged into the machine.
#include "engine/render/sdl/SdlPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"

namespace engine::sdl {
namespace {

struct DummyDisplay {
  DummyDisplay() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL hands pad input only to a window with the keyboard focus, and
    // nothing has the focus without a display.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  ~DummyDisplay() { unsetenv("SDL_VIDEODRIVER"); }
};

void Pump(SdlPlatform& platform, Runtime& rt, int frames = 3) {
  for (int i = 0; i < frames; ++i) {
    platform.PumpEvents(rt);
    rt.Step(0.02f);
  }
}

TEST(SdlPlatform, APluggedPadTakesAHumanSeatPressesItAndGivesItBackWhenUnplugged) {
  DummyDisplay display;
  SdlPlatform platform;
  WindowOptions options;
  options.software = true;
  options.vsync = false;
  std::string error;
  ASSERT_TRUE(platform.Open(options, &error)) << error;
  Runtime rt;
  rt.log().SetEchoToStderr(false);
  rt.seats().SetHumanSeats(2);
  std::vector<SeatPress> presses;
  rt.seats().onSeatPressed.Subscribe([&](const SeatPress& p) { presses.push_back(p); });

  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  Pump(platform, rt);
  ASSERT_TRUE(rt.seats().DeviceOfSeat(0).has_value()) << "the pad took the first human seat";
  EXPECT_EQ(rt.seats().DeviceOfSeat(0)->kind, DeviceKind::Gamepad);
  EXPECT_FALSE(rt.seats().PressKey(SeatRegistry::DefaultKeys()[0], 0.0)) << "its key rests while the pad has the seat";

  // Face button B (1 in a game controller's order): a press of seat 0.
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
  Pump(platform, rt);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
  Pump(platform, rt);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].seat, 0);
  EXPECT_EQ(presses[0].device.kind, DeviceKind::Gamepad);

  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  Pump(platform, rt);
  EXPECT_FALSE(rt.seats().DeviceOfSeat(0).has_value()) << "unplugged, the seat is the key's and the button's again";
  EXPECT_TRUE(rt.seats().PressKey(SeatRegistry::DefaultKeys()[0], 0.0));
}

}  // namespace
}  // namespace engine::sdl
