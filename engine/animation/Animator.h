#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/animation/AnimationTrack.h"

namespace engine {

class Animator;

// Runs when its state is entered, with the entering controller.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator& animator) = 0;
};

// A condition on a parameter: a bool equal to a value, or an int equal to one.
struct AnimatorCondition {
  std::string parameter;
  bool isInt = false;
  bool boolValue = true;
  int intValue = 0;
};

// Moves to `to` when every condition holds; from `from`, or from any state
// when `from` is empty.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
  std::string name;
  float lengthSeconds = 0.0f;      // time of one play of the state's tracks
  std::string nextWhenDone;        // state to move to when the play ends; empty stays
  // Plays the tracks again and again while the state lasts (a run cycle).
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<std::unique_ptr<StateBehaviour>> behaviours;
};

// An animation controller: bool and int parameters and named states with
// transitions. The game plays states by name and sets parameters; scenes
// author states and transitions. Tracks that move or tint what the
// controller animates are read by the renderer from the current state and
// its normalised time.
class Animator : public Component {
 public:
  AnimatorState& AddState(std::string name, float lengthSeconds = 0.0f);
  void AddTransition(AnimatorTransition transition);
  // The first state added is the default, entered when the controller wakes.
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInt(const std::string& name, int value);
  int GetInt(const std::string& name) const;

  // Jumps to the named state; an unknown name changes nothing. Playing the
  // current state again restarts it.
  void Play(const std::string& stateName);
  const std::string& CurrentState() const { return current_; }
  bool HasState(const std::string& name) const;
  float StateTimeSeconds() const { return stateSeconds_; }
  // Time in the current state over its length (0 when it has no length).
  float NormalizedTime() const;
  // How many times states were entered, for tests and the renderer.
  int StateEnterCount() const { return enterCount_; }
  // The current state, or nullptr before the first; valid until the next
  // AddState.
  const AnimatorState* CurrentStateData() const;
  // Time into the current state's tracks: wraps round in a looping state.
  float TrackTimeSeconds() const;

  void Awake() override;
  void Update() override;

 private:
  void Enter(const std::string& name);
  void EvaluateTransitions();
  AnimatorState* Find(const std::string& name);

  std::vector<std::unique_ptr<AnimatorState>> states_;
  std::vector<AnimatorTransition> transitions_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, int, std::less<>> ints_;
  std::string defaultState_;
  std::string current_;
  float stateSeconds_ = 0.0f;
  int enterCount_ = 0;
};

}  // namespace engine
