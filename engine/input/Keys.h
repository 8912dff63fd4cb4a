#pragma once

#include <string>

namespace engine {

// Keys by their place on the keyboard, numbered as USB keyboards number them
// (and so as SDL's scancodes do): a seat's key stays in the same place on any
// layout. The gamepad's start and back buttons are given numbers of their
// own so that one binding table covers both.
enum class Key : int {
  None = 0,
  A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
  Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
  Minus = 45, Equals = 46, LeftBracket = 47, RightBracket = 48, Backslash = 49,
  Semicolon = 51, Apostrophe = 52, Grave = 53, Comma = 54, Period = 55, Slash = 56,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Right = 79, Left = 80, Down = 81, Up = 82,
  KeypadEnter = 88,
  GamepadStart = 1000,
  GamepadBack = 1001,
};

// The key's name as printed on a US keyboard ("Q", "/", "Enter"); "?" for a
// key without one.
std::string KeyName(Key key);

}  // namespace engine
