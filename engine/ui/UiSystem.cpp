/*
 * Connects pointers and focus to the controls on the screen. Each query gathers the accepting
 * controls afresh through Controls, so hidden or switched-off ones drop out at once. Pointer
 * events find a control by pixel and hold it in pointers_ from down to up, while Navigate and
 * FocusNext move focused_. Both ways of pressing end in Activate. Update runs the layout first,
 * then expires flashes and repairs the focus.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/input/SeatButton.h"
#include "engine/input/SeatRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPickerArea.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

constexpr double kFlashSeconds = 0.15;

Image* ImageOf(const Component& control) {
  Image* image = control.entity().GetComponent<Image>();
  return image && image->IsActiveAndEnabled() ? image : nullptr;
}

}  // namespace

bool UiSystem::Accepts(const Component& control) const {
  // A control without an active image has no place on the screen, so it takes no input whatever
  // its own state.
  if (!ImageOf(control)) return false;
  if (auto* b = dynamic_cast<const Button*>(&control)) return b->AcceptsInput();
  if (auto* t = dynamic_cast<const Toggle*>(&control)) return t->AcceptsInput();
  if (auto* s = dynamic_cast<const Slider*>(&control)) return s->AcceptsInput();
  if (auto* a = dynamic_cast<const ColorPickerArea*>(&control)) return a->AcceptsInput();
  return false;
}

std::vector<UiSystem::Candidate> UiSystem::Controls() const {
  std::vector<Candidate> out;
  auto add = [&](Component* c, int priority) {
    if (!Accepts(*c)) return;
    out.push_back({c, ImageOf(*c), priority, c->entity().GetComponent<SeatButton>() != nullptr});
  };
  for (Button* b : runtime_.FindAll<Button>()) add(b, b->focusPriority);
  for (Toggle* t : runtime_.FindAll<Toggle>()) add(t, t->focusPriority);
  for (Slider* s : runtime_.FindAll<Slider>()) add(s, s->focusPriority);
  for (ColorPickerArea* a : runtime_.FindAll<ColorPickerArea>()) add(a, a->focusPriority);
  return out;
}

PixelRect UiSystem::RectOf(const Component& control) const {
  const Image* image = ImageOf(control);
  return image ? screen_.ToPixels(image->rect) : PixelRect{};
}

void UiSystem::Layout() {
  for (HorizontalLayoutGroup* group : runtime_.FindAll<HorizontalLayoutGroup>()) {
    const Image* frame = group->entity().GetComponent<Image>();
    if (!frame) continue;
    std::vector<Image*> children;
    for (Entity* child : group->entity().transform().Children()) {
      // Inactive children take up no room in the row.
      if (!child->IsAlive() || !child->ActiveSelf()) continue;
      if (Image* image = child->GetComponent<Image>()) children.push_back(image);
    }
    if (children.empty()) continue;
    const ScreenRect& r = frame->rect;
    const float inner = r.size.x - group->paddingLeft - group->paddingRight;
    const float gaps = group->spacing * static_cast<float>(children.size() - 1);
    if (group->childControlWidth) {
      // A frame 400 wide with paddings of 10 leaves 380; three children with spacing 10 get (380 -
      // 20) / 3 = 120 each. Crowded rows stop at width 0.
      const float width = std::max(0.0f, (inner - gaps) / static_cast<float>(children.size()));
      for (Image* child : children) child->rect.size.x = width;
    }
    float x = r.position.x - r.size.x / 2 + group->paddingLeft;
    for (Image* child : children) {
      child->rect.anchor = r.anchor;
      // Positions are centres, so half the width is added to the left edge x. With that frame
      // centred at 500, x starts at 310 and the children land at 370, 500 and 630.
      child->rect.position = {x + child->rect.size.x / 2, r.position.y};
      x += child->rect.size.x + group->spacing;
    }
  }
}

void UiSystem::Update() {
  Layout();
  const double now = runtime_.time().RealTime();
  std::erase_if(flashes_, [&](const auto& f) { return !f.first || f.second <= now; });
  Component* focused = focused_.get();
  if (focused && Accepts(*focused)) return;
  focused_.Reset();
  // Nothing focused: the visible control with the highest priority of 0 or
  // more takes it; seat buttons never do.
  const std::vector<Candidate> controls = Controls();
  const Candidate* best = nullptr;
  for (const Candidate& c : controls) {
    if (c.seat || c.focusPriority < 0) continue;
    // On equal priority the earlier candidate keeps its place, so buttons come before toggles,
    // then sliders, then colour areas.
    if (!best || c.focusPriority > best->focusPriority) best = &c;
  }
  if (best) focused_ = best->control;
}

Component* UiSystem::ControlAt(Vec2 pixel) const {
  Component* hit = nullptr;
  int bestOrder = 0;
  for (const Candidate& c : Controls()) {
    if (!screen_.ToPixels(c.image->rect).Contains(pixel)) continue;
    // On equal order the later candidate wins the pointer, the opposite of the focus rule in
    // Update.
    if (!hit || c.image->sortingOrder >= bestOrder) {
      hit = c.control;
      bestOrder = c.image->sortingOrder;
    }
  }
  return hit;
}

void UiSystem::Flash(Component& control) {
  // A press by key or pad has no held pointer, so this timed entry is what lets IsPressed show it.
  flashes_.emplace_back(Ref<Component>(&control), runtime_.time().RealTime() + kFlashSeconds);
}

bool UiSystem::IsPressed(const Component& control) const {
  for (const auto& [id, held] : pointers_) {
    if (held.control.get() == &control) return true;
  }
  for (const auto& f : flashes_) {
    if (f.first.get() == &control) return true;
  }
  return false;
}

bool UiSystem::Activate(Component& control) {
  // Recorded before the press, because Press runs the listeners before it returns.
  Flash(control);
  if (auto* b = dynamic_cast<Button*>(&control)) return b->Press();
  if (auto* t = dynamic_cast<Toggle*>(&control)) return t->Press();
  return false;
}

void UiSystem::DragSlider(Component& control, Vec2 pixel) {
  const PixelRect r = RectOf(control);
  // Both branches below divide by the width, and the area by the height too.
  if (r.w <= 0.0f || r.h <= 0.0f) return;
  if (auto* area = dynamic_cast<ColorPickerArea*>(&control)) {
    // Pixels are y down; the area counts from its bottom edge.
    area->PickAt({(pixel.x - r.x) / r.w, 1.0f - (pixel.y - r.y) / r.h});
    return;
  }
  auto* slider = dynamic_cast<Slider*>(&control);
  if (!slider || !slider->AcceptsInput()) return;
  // A pointer dragged past an end is clamped by the slider, so it stays at that end. On a button
  // or toggle the cast fails and nothing moves.
  slider->SetNormalizedValue((pixel.x - r.x) / r.w);
}

void UiSystem::PointerDown(int pointerId, Vec2 pixel, double timeSeconds) {
  Component* control = ControlAt(pixel);
  if (!control) return;
  if (auto* seat = control->entity().GetComponent<SeatButton>()) {
    // A seat that a gamepad holds does not hear its button.
    if (runtime_.seats().PressScreenButton(seat->seat, timeSeconds)) Flash(*control);
    // Seat buttons act on the way down and are not held, so later moves and the release of this
    // pointer are ignored.
    return;
  }
  pointers_[pointerId] = {Ref<Component>(control)};
  DragSlider(*control, pixel);
}

void UiSystem::PointerMove(int pointerId, Vec2 pixel) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  if (Component* control = it->second.control.get()) DragSlider(*control, pixel);
}

void UiSystem::PointerUp(int pointerId, Vec2 pixel) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Component* control = it->second.control.get();
  // Let go before activating, so listeners no longer find the pointer holding the control.
  pointers_.erase(it);
  // Sliders and colour areas already took their value while dragged; the rest must still accept
  // input at release.
  if (!control || !Accepts(*control) || dynamic_cast<Slider*>(control) || dynamic_cast<ColorPickerArea*>(control)) return;
  // Sliding off before letting go cancels the press.
  if (RectOf(*control).Contains(pixel)) Activate(*control);
}

// Taken without a check; the next Update replaces a control that does not accept input.
void UiSystem::SetFocus(Component* control) { focused_ = control; }

void UiSystem::Navigate(Vec2 direction) {
  Component* current = focused_.get();
  // Only a purely sideways direction changes the slider, so up, down and diagonals can still leave
  // it.
  if (auto* slider = dynamic_cast<Slider*>(current); slider && direction.x != 0.0f && direction.y == 0.0f) {
    slider->StepBy(direction.x > 0.0f ? 1 : -1);
    return;
  }
  // A colour area takes the arrows until its edge, then the focus moves on.
  if (auto* area = dynamic_cast<ColorPickerArea*>(current); area && area->Step(direction)) return;
  const std::vector<Candidate> controls = Controls();
  if (!current) {
    FocusNext(1);
    return;
  }
  const Vec2 from = RectOf(*current).Center();
  // Pixels are y down; the direction is y up.
  const Vec2 dir{direction.x, -direction.y};
  Component* best = nullptr;
  float bestScore = 0.0f;
  for (const Candidate& c : controls) {
    if (c.control == current || c.seat) continue;
    const Vec2 d = screen_.ToPixels(c.image->rect).Center() - from;
    const float along = Dot(d, dir);
    // Controls level with or behind the current one are not candidates.
    if (along <= 0.0f) continue;
    const float across = std::fabs(Cross(dir, d));
    // Sideways distance counts double: moving right, a control 100 straight ahead scores 100 and
    // beats one 60 ahead and 30 aside, which scores 120.
    const float score = along + 2.0f * across;
    if (!best || score < bestScore) {
      best = c.control;
      bestScore = score;
    }
  }
  if (best) focused_ = best;
}

void UiSystem::FocusNext(int step) {
  std::vector<Candidate> controls = Controls();
  std::erase_if(controls, [](const Candidate& c) { return c.seat; });
  if (controls.empty()) return;
  std::sort(controls.begin(), controls.end(), [&](const Candidate& a, const Candidate& b) {
    const Vec2 pa = screen_.ToPixels(a.image->rect).Center();
    const Vec2 pb = screen_.ToPixels(b.image->rect).Center();
    // Reading order, top to bottom and then left to right; centres within a pixel in height count
    // as one row.
    if (std::fabs(pa.y - pb.y) > 1.0f) return pa.y < pb.y;
    return pa.x < pb.x;
  });
  const int n = static_cast<int>(controls.size());
  int index = -1;
  for (int i = 0; i < n; ++i) {
    if (controls[i].control == focused_.get()) index = i;
  }
  // Adding n keeps the remainder from going negative: from index 0 of 4, step -1 gives (-1 + 4) %
  // 4 = 3. Without a focused control, a forward step starts at the first and a backward one at the
  // last.
  const int next = index < 0 ? (step > 0 ? 0 : n - 1) : ((index + step) % n + n) % n;
  focused_ = controls[next].control;
}

bool UiSystem::ActivateFocused() {
  Component* control = focused_.get();
  // Checked again here, since the control may have been switched off after the last Update.
  if (!control || !Accepts(*control)) return false;
  return Activate(*control);
}

}  // namespace engine
