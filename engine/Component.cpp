#include "engine/Component.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Runtime.h"

namespace engine {

Component::~Component() {
  for (auto& state : routines_) {
    state->stopped = true;
    state->DestroyFrame();
  }
}

Runtime& Component::runtime() const { return entity_->runtime(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!IsAlive() || !entity_->ActiveInHierarchy()) return;
  if (enabled) {
    runtime().ActivateComponent(*this);
  } else if (enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!IsAlive() || !entity_->ActiveInHierarchy()) return RoutineHandle{};
  return runtime().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
  auto state = routine.State();
  if (!state || state->ownerLife != Life()) return;
  state->stopped = true;
  state->DestroyFrame();
}

void Component::StopAllRoutines() {
  for (auto& state : routines_) {
    state->stopped = true;
    state->DestroyFrame();
  }
  routines_.clear();
}

void Component::KeepRoutine(std::shared_ptr<RoutineState> state) {
  // A character starts routines all match long (catches, boosts, shields).
  // Pruning whenever the list has doubled since the last pruning keeps it
  // within twice the running routines, at a constant cost per start.
  constexpr size_t kMinPruneLength = 8;
  if (routines_.size() >= pruneRoutinesAt_) {
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->Finished(); });
    pruneRoutinesAt_ = std::max(kMinPruneLength, 2 * routines_.size());
  }
  routines_.push_back(std::move(state));
}

size_t Component::RunningRoutineCount() const {
  size_t count = 0;
  for (const auto& state : routines_) {
    if (!state->Finished()) ++count;
  }
  return count;
}

}  // namespace engine
