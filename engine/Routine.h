#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Component;
class Runtime;

enum class WaitKind { None, Seconds, Realtime, NextFrame, EndOfFrame, Routine };

// Book-keeping of one running routine. Shared by its owner component, the
// runtime's schedule and the handles given out; the coroutine frame itself
// is destroyed as soon as the routine ends or is stopped.
struct RoutineState {
  std::coroutine_handle<> handle;
  Runtime* runtime = nullptr;
  Component* owner = nullptr;           // valid while ownerLife->alive
  std::shared_ptr<LifeFlag> ownerLife;  // the owner component's flag
  std::weak_ptr<RoutineState> self;
  WaitKind wait = WaitKind::None;
  double resumeAtSeconds = 0.0;    // game time or real time, by `wait`
  uint64_t resumeFrame = 0;        // earliest frame of the resume
  bool running = false;
  bool stopped = false;
  bool done = false;
  std::vector<std::weak_ptr<RoutineState>> waiters;  // routines awaiting this one

  RoutineState() = default;
  RoutineState(const RoutineState&) = delete;
  RoutineState& operator=(const RoutineState&) = delete;
  ~RoutineState() { DestroyFrame(); }

  bool Finished() const { return done || stopped; }
  void DestroyFrame() {
    if (handle && !running) {
      handle.destroy();
      handle = {};
    }
  }
};

// The return type of a timed routine:
//   Routine WaitAndOpen() { co_await WaitSeconds(0.5f); Open(); }
// Start it with Component::StartRoutine; it runs at once up to its first wait.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;  // set when the routine is started

    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

  // `co_await Child();` starts the child on the same owner and resumes the
  // caller when the child ends.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

// A handle to a started routine; reads as finished once it ends or stops.
// `co_await handle;` waits for it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool IsRunning() const {
    auto s = state_.lock();
    return s && !s->Finished();
  }
  std::shared_ptr<RoutineState> State() const { return state_.lock(); }

  bool await_ready() const { return !IsRunning(); }
  void await_suspend(Routine::Handle waiter);
  void await_resume() const {}

 private:
  std::weak_ptr<RoutineState> state_;
};

struct Routine::ChildAwaiter {
  Routine child;
  std::shared_ptr<RoutineState> childState;
  bool await_ready() const { return false; }
  bool await_suspend(Routine::Handle waiter);
  void await_resume() const {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this), nullptr}; }

// Waits a number of seconds of scaled game time. A wait of 0 (or less)
// resumes on the next frame, even while the time scale is 0.
struct WaitSeconds {
  float seconds = 0.0f;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

// Waits a number of seconds of real time, whatever the time scale.
struct WaitRealtime {
  float seconds = 0.0f;
  explicit WaitRealtime(float s) : seconds(s) {}
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

// Resumes in the next frame, after the frame's updates.
struct NextFrame {
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

// Resumes at the end of the current frame (the next frame's end when the
// frame's end is already being processed).
struct EndOfFrame {
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

}  // namespace engine
