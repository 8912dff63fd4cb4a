#pragma once

#include "engine/Component.h"

namespace engine {

// Marks the button on its entity as a seat's on-screen button: a pointer
// that goes down on it (a click, each of several fingers) is that seat's
// press and goes to the seat registry, like a key or a gamepad, instead of
// pressing the button itself. The seat's control then hears it from the
// registry.
class SeatButton : public Component {
 public:
  int seat = 0;
};

}  // namespace engine
