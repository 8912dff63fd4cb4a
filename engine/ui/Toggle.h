#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class ToggleGroup;

// An on/off control. Setting it from code notifies `onValueChanged` when the
// state changes, exactly as a player's press does. In a group, switching one
// on switches the others off.
class Toggle : public Component {
 public:
  bool interactable = true;
  Event<bool> onValueChanged;  // the new state
  int focusPriority = 0;        // as Button::focusPriority

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // A player's press: flips the state, except that the toggle that is on in a
  // group without `allowSwitchOff` stays on. False when ignored.
  bool Press();
  bool AcceptsInput() const;

  // Joins the group (leaving the previous one); nullptr leaves any group.
  void SetGroup(ToggleGroup* group);
  ToggleGroup* Group() const { return group_.get(); }

  void OnDestroy() override { SetGroup(nullptr); }

 private:
  void Set(bool on, bool notify);

  bool isOn_ = false;
  Ref<ToggleGroup> group_;  // may be empty once the group is destroyed
};

// Keeps at most one of its toggles on (exactly one once one has been on,
// unless `allowSwitchOff`).
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  // The toggles of the group that are on, in the order they joined.
  std::vector<Toggle*> ActiveToggles() const;
  std::vector<Toggle*> Toggles() const;

 private:
  friend class Toggle;
  void Join(Toggle& toggle);
  void Leave(Toggle& toggle);
  // Switches every other member off, notifying each that changes.
  void TurnOthersOff(Toggle& on);

  std::vector<Ref<Toggle>> toggles_;  // never owning
};

}  // namespace engine
