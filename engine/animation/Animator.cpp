/*
 * Runs a state machine over named states: a parameter change, an explicit play or the passing of
 * time enters a state, which resets the state clock and calls its behaviours. Setting a parameter
 * evaluates the transitions at once, not at the next Update, so the current state may already
 * differ when the setter returns.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/Runtime.h"

namespace engine {

AnimatorState& Animator::AddState(std::string name, float lengthSeconds) {
  if (defaultState_.empty()) defaultState_ = name;
  // Each state is its own allocation, so the returned reference stays good when states_ grows.
  auto state = std::make_unique<AnimatorState>();
  state->name = std::move(name);
  state->lengthSeconds = lengthSeconds;
  states_.push_back(std::move(state));
  return *states_.back();
}

void Animator::AddTransition(AnimatorTransition transition) { transitions_.push_back(std::move(transition)); }

void Animator::SetBool(const std::string& name, bool value) {
  bools_[name] = value;
  EvaluateTransitions();
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetInt(const std::string& name, int value) {
  ints_[name] = value;
  EvaluateTransitions();
}

int Animator::GetInt(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

bool Animator::HasState(const std::string& name) const {
  for (const auto& s : states_) {
    if (s->name == name) return true;
  }
  return false;
}

AnimatorState* Animator::Find(const std::string& name) {
  for (auto& s : states_) {
    if (s->name == name) return s.get();
  }
  return nullptr;
}

void Animator::Play(const std::string& stateName) {
  if (!Find(stateName)) return;
  Enter(stateName);
}

float Animator::NormalizedTime() const {
  for (const auto& s : states_) {
    if (s->name == current_) return s->lengthSeconds > 0.0f ? stateSeconds_ / s->lengthSeconds : 0.0f;
  }
  return 0.0f;
}

const AnimatorState* Animator::CurrentStateData() const {
  for (const auto& s : states_) {
    if (s->name == current_) return s.get();
  }
  return nullptr;
}

float Animator::TrackTimeSeconds() const {
  const AnimatorState* state = CurrentStateData();
  // A 1 s loop that has run for 2.5 s reads its tracks at 0.5 s.
  if (state && state->loop && state->lengthSeconds > 0.0f) return std::fmod(stateSeconds_, state->lengthSeconds);
  return stateSeconds_;
}

void Animator::Enter(const std::string& name) {
  AnimatorState* state = Find(name);
  if (!state) return;
  current_ = name;
  stateSeconds_ = 0.0f;
  ++enterCount_;
  // State, clock and counter are set first, so a behaviour sees the new state. One that plays a
  // state or sets a parameter can enter another from inside this loop.
  for (auto& behaviour : state->behaviours) behaviour->OnStateEnter(*this);
}

void Animator::EvaluateTransitions() {
  // Parameters set while disabled are still stored; the next evaluation that gets past here acts
  // on them.
  if (!IsAlive() || !IsEnabled()) return;
  // Each transition is taken at most once per evaluation, so two states
  // whose conditions both hold cannot loop forever.
  for (size_t guard = 0; guard <= transitions_.size(); ++guard) {
    const AnimatorTransition* taken = nullptr;
    for (const auto& t : transitions_) {
      if (!t.from.empty() && t.from != current_) continue;
      // Without this, a transition from any state whose condition stays true would restart its
      // target at every evaluation.
      if (t.to == current_) continue;
      // Stays true with no conditions, so such a transition is taken as soon as its source state
      // is current.
      bool holds = true;
      for (const auto& c : t.conditions) {
        holds = holds && (c.isInt ? GetInt(c.parameter) == c.intValue : GetBool(c.parameter) == c.boolValue);
      }
      if (holds) {
        taken = &t;
        break;
      }
    }
    if (!taken) return;
    // The search starts again from the new state, so a chain A to B to C is walked in one call.
    // With two transitions this loop enters at most three times.
    Enter(taken->to);
  }
}

void Animator::Awake() {
  // A state played before waking is kept.
  if (current_.empty() && !defaultState_.empty()) Enter(defaultState_);
}

void Animator::Update() {
  stateSeconds_ += runtime().time().DeltaTime();
  AnimatorState* state = Find(current_);
  // Time past the end is dropped: a 1 s state left at 1.02 s starts the next one at 0.
  if (state && state->lengthSeconds > 0.0f && stateSeconds_ >= state->lengthSeconds && !state->nextWhenDone.empty()) {
    Enter(state->nextWhenDone);
  }
  EvaluateTransitions();
}

}  // namespace engine
