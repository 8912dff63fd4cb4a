/*
 * Switches toggles and keeps their groups to one that is on. Set is the single place where the
 * state changes; switching on calls the group's TurnOthersOff, which calls back into Set for the
 * other members.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/ui/ControlGroup.h"

namespace engine {

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  // The others go off before this one tells its listeners, so a listener
  // that reads the group sees one toggle on.
  if (on) {
    // The others notify their listeners even when this toggle was set without notifying.
    if (ToggleGroup* group = group_.get()) group->TurnOthersOff(*this);
  }
  if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

bool Toggle::Press() {
  if (!AcceptsInput()) return false;
  const ToggleGroup* group = group_.get();
  // The press counts as taken though nothing changes.
  if (isOn_ && group && !group->allowSwitchOff) return true;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Leave(*this);
  group_ = group;
  if (group) {
    group->Join(*this);
    // A toggle that joins while on wins over the member that was on.
    if (isOn_) group->TurnOthersOff(*this);
  }
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& t : toggles_) {
    if (t) out.push_back(t.get());
  }
  return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Toggles()) {
    if (t->IsOn()) out.push_back(t);
  }
  return out;
}

void ToggleGroup::Join(Toggle& toggle) {
  // Removing an earlier entry first keeps each toggle in the list once; references to destroyed
  // toggles go at the same time.
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
  toggles_.emplace_back(&toggle);
}

void ToggleGroup::Leave(Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::TurnOthersOff(Toggle& on) {
  for (Toggle* t : Toggles()) {
    if (t != &on) t->SetIsOn(false);
  }
}

bool Toggle::AcceptsInput() const { return interactable && IsActiveAndEnabled() && ControlGroup::AllowsInput(entity()); }

}  // namespace engine
