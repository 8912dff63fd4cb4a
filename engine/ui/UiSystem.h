#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/render/View.h"

namespace engine {

class Component;
class Entity;
class Image;
class Runtime;

// The overlay's controls in action: it lays out horizontal layout groups,
// presses buttons, toggles and sliders under a pointer (the mouse and each
// finger of a touch screen on its own), and moves a keyboard or gamepad
// focus between them. A control is where the Image on its entity is.
// The runtime owns one; the render backend tells it the window's size.
// A new kind of control (the colour picker) joins in three places: the list
// of candidates in Controls(), what accepts input in Accepts(), and what a
// press or a drag does in Activate() and DragSlider().
class UiSystem {
 public:
  explicit UiSystem(Runtime& runtime) : runtime_(runtime) {}

  void SetScreen(const ScreenView& screen) { screen_ = screen; }
  const ScreenView& Screen() const { return screen_; }

  // Once a frame, before drawing: lays out the groups, checks the focus and
  // ends press flashes. Real time, so it runs while the game is paused.
  void Update();
  // Places the active children of every horizontal layout group in a row
  // inside the group's own Image rect.
  void Layout();

  // Pointers in window pixels. A seat's button is pressed as the pointer
  // goes down; other controls when it comes up on the control it went down
  // on; a slider or a colour picker's area follows the pointer while it is
  // held.
  void PointerDown(int pointerId, Vec2 pixel, double timeSeconds);
  void PointerMove(int pointerId, Vec2 pixel);
  void PointerUp(int pointerId, Vec2 pixel);

  // Moves the focus to the nearest control in the direction (screen axes,
  // y up); a focused slider takes left and right as steps, a focused colour
  // area every arrow until its edge.
  void Navigate(Vec2 direction);
  // Tab order: by position, top to bottom, left to right.
  void FocusNext(int step);
  // Presses the focused control; false when nothing has the focus.
  bool ActivateFocused();
  void SetFocus(Component* control);
  Component* Focused() const { return focused_.get(); }

  // What the renderer shows on a control.
  bool IsFocused(const Component& control) const { return focused_.get() == &control; }
  bool IsPressed(const Component& control) const;

  // The control under a pixel (highest drawing order first), or nullptr.
  Component* ControlAt(Vec2 pixel) const;

 private:
  struct Candidate {
    Component* control = nullptr;
    Image* image = nullptr;
    int focusPriority = 0;
    bool seat = false;
  };
  std::vector<Candidate> Controls() const;
  bool Accepts(const Component& control) const;
  void Flash(Component& control);
  bool Activate(Component& control);
  void DragSlider(Component& control, Vec2 pixel);
  PixelRect RectOf(const Component& control) const;

  Runtime& runtime_;  // owns this system
  ScreenView screen_;
  Ref<Component> focused_;
  struct Held {
    Ref<Component> control;
  };
  std::map<int, Held> pointers_;
  std::vector<std::pair<Ref<Component>, double>> flashes_;  // control, real time the flash ends
};

}  // namespace engine
