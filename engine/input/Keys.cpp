/*
 * Turns a key into its printed label: runs of consecutive codes are worked out from their offset,
 * and the rest are looked up one by one.
 */
#include "engine/input/Keys.h"

namespace engine {

std::string KeyName(Key key) {
  const int code = static_cast<int>(key);
  // Q has code 20 and A has 4, so the offset 16 leads from 'A' to 'Q'.
  if (key >= Key::A && key <= Key::Z) return std::string(1, static_cast<char>('A' + (code - static_cast<int>(Key::A))));
  // Num0 comes after Num9 in the numbering, where the same sum would give ':', so it has its own
  // case below.
  if (key >= Key::Num1 && key <= Key::Num9) return std::string(1, static_cast<char>('1' + (code - static_cast<int>(Key::Num1))));
  // F12 has code 69: 69 - 58 + 1 gives 12.
  if (key >= Key::F1 && key <= Key::F12) return "F" + std::to_string(code - static_cast<int>(Key::F1) + 1);
  switch (key) {
    case Key::Num0: return "0";
    case Key::Return: return "Enter";
    case Key::Escape: return "Esc";
    case Key::Backspace: return "Backspace";
    case Key::Tab: return "Tab";
    case Key::Space: return "Space";
    case Key::Minus: return "-";
    case Key::Equals: return "=";
    case Key::LeftBracket: return "[";
    case Key::RightBracket: return "]";
    case Key::Backslash: return "\\";
    case Key::Semicolon: return ";";
    case Key::Apostrophe: return "'";
    case Key::Grave: return "`";
    case Key::Comma: return ",";
    case Key::Period: return ".";
    case Key::Slash: return "/";
    case Key::Right: return "Right";
    case Key::Left: return "Left";
    case Key::Down: return "Down";
    case Key::Up: return "Up";
    case Key::KeypadEnter: return "Keypad Enter";
    case Key::GamepadStart: return "Start";
    case Key::GamepadBack: return "Back";
    default: return "?";
  }
}

}  // namespace engine
