/*
 * Records what a suspending coroutine waits for in its RoutineState, which the scheduler reads.
 * Timed waits store a kind and an earliest frame, some also a clock time, for Runtime::RunRoutines
 * to poll. Waits on another routine join its waiters instead, and Runtime::ResumeRoutine wakes
 * them when it ends.
 */
#include "engine/Routine.h"

#include "engine/Runtime.h"

namespace engine {

namespace {

RoutineState& StateOf(Routine::Handle h) { return *h.promise().state; }

}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
  RoutineState& s = StateOf(h);
  const Time& time = s.runtime->time();
  s.wait = WaitKind::Seconds;
  s.resumeAtSeconds = time.GameTime() + (seconds > 0.0f ? seconds : 0.0f);
  s.resumeFrame = time.FrameCount() + 1;
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
  RoutineState& s = StateOf(h);
  const Time& time = s.runtime->time();
  s.wait = WaitKind::Realtime;
  s.resumeAtSeconds = time.RealTime() + (seconds > 0.0f ? seconds : 0.0f);
  s.resumeFrame = time.FrameCount() + 1;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  RoutineState& s = StateOf(h);
  s.wait = WaitKind::NextFrame;
  s.resumeFrame = s.runtime->time().FrameCount() + 1;
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
  RoutineState& s = StateOf(h);
  s.wait = WaitKind::EndOfFrame;
  const uint64_t frame = s.runtime->time().FrameCount();
  // A routine that gets here from an Update in frame 7 stores 7 and resumes in that frame's last
  // pass; from within that pass it stores 8.
  s.resumeFrame = s.runtime->InEndOfFramePhase() ? frame + 1 : frame;
}

void RoutineHandle::await_suspend(Routine::Handle waiter) {
  RoutineState& s = StateOf(waiter);
  s.wait = WaitKind::Routine;
  if (auto target = state_.lock()) target->waiters.push_back(s.self);
}

bool Routine::ChildAwaiter::await_suspend(Routine::Handle waiter) {
  RoutineState& s = StateOf(waiter);
  Component* owner = (s.ownerLife && s.ownerLife->alive) ? s.owner : nullptr;
  // Returning false resumes the caller without suspending it; the child never starts, and its
  // frame goes with the awaiter.
  if (!owner) return false;
  RoutineHandle handle = owner->StartRoutine(std::move(child));
  childState = handle.State();
  if (!childState || childState->Finished()) return false;  // ran to its end at once
  s.wait = WaitKind::Routine;
  childState->waiters.push_back(s.self);
  return true;
}

}  // namespace engine
