/*
 * Creates, wakes, updates and frees entities and components frame by frame, and resumes the
 * coroutines they start. Closing the outermost creation batch wakes the queued components and
 * lists them for Start, which must run before they get any update. Destruction has two phases:
 * callbacks and the dead mark come at once, while memory stays until FreeDestroyed. Component code
 * may therefore create or destroy during a pass, and the passes go by index because entities_ can
 * grow under them. A thread-local current runtime, switched by Scope, tells instance lookups which
 * runtime they belong to.
 */
#include "engine/Runtime.h"

#include <algorithm>
#include <atomic>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/SeatRegistry.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/remote/PhoneSeats.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
thread_local Runtime* currentRuntime = nullptr;
// Runtimes alive on this thread, oldest first: when the current one dies,
// the newest of the others becomes current.
thread_local std::vector<Runtime*> liveRuntimes;
// Slot numbers are shared by the runtimes of all threads, hence the atomic; each runtime keeps its
// own object under a given number.
std::atomic<size_t> nextInstanceSlot{0};

// A null pointer is never in the list, so it counts as not live.
bool IsLive(Runtime* rt) { return std::find(liveRuntimes.begin(), liveRuntimes.end(), rt) != liveRuntimes.end(); }
}  // namespace

namespace detail {

Object* CurrentRuntimeInstance(size_t slot) {
  Runtime* rt = currentRuntime;
  // instances_ grows only when a slot is set, so a slot beyond its end was never filled in this
  // runtime and reads as null.
  if (!rt || slot >= rt->instances_.size()) return nullptr;
  return rt->instances_[slot].get();
}

void SetRuntimeInstance(Runtime* runtime, size_t slot, Object* object) {
  Runtime* rt = runtime ? runtime : currentRuntime;
  if (!rt) return;
  if (slot >= rt->instances_.size()) rt->instances_.resize(slot + 1);
  rt->instances_[slot] = object;
}

size_t NextRuntimeInstanceSlot() { return nextInstanceSlot.fetch_add(1); }

}  // namespace detail

Runtime* Runtime::Current() { return currentRuntime; }

void Runtime::MakeCurrent() { currentRuntime = this; }

Runtime::Scope::Scope(Runtime& runtime) : previous_(currentRuntime) { currentRuntime = &runtime; }

// A previous runtime that has died meanwhile is not restored.
Runtime::Scope::~Scope() {
  // If the previous runtime died inside the scope, the present one stays current as long as it
  // lives; only when both are gone does the newest survivor take over.
  if (IsLive(previous_)) {
    currentRuntime = previous_;
  } else if (!IsLive(currentRuntime)) {
    currentRuntime = liveRuntimes.empty() ? nullptr : liveRuntimes.back();
  }
}

// Members are built in declaration order, which puts log_ and seats_ before the phones_ that takes
// both. PhysicsScene, UiSystem and Input receive a runtime still under construction, so their
// constructors must not reach for members declared after them.
Runtime::Runtime()
    : preferences_(std::make_unique<MemoryPreferenceStore>()),
      physics_(std::make_unique<PhysicsScene>(*this)),
      audio_(std::make_unique<AudioSystem>(log_)),
      seats_(std::make_unique<SeatRegistry>()),
      phones_(std::make_unique<remote::PhoneSeats>(*seats_, log_)),
      ui_(std::make_unique<UiSystem>(*this)),
      input_(std::make_unique<Input>(*this)) {
  liveRuntimes.push_back(this);
  currentRuntime = this;
}

Runtime::~Runtime() {
  currentRuntime = this;  // teardown runs component code of this runtime
  // Tear down as a scene unload would, so components see OnDisable and
  // OnDestroy and weak handles read empty before any memory goes away.
  for (size_t i = 0; i < entities_.size(); ++i) {
    // Indexing by the current size also visits entities that an OnDestroy creates during this
    // loop.
    Entity& e = *entities_[i];
    if (e.IsAlive() && !e.transform().Parent()) DestroyTree(e);
  }
  // A RoutineState can be held by others through RoutineHandle::State, so the coroutine frame is
  // destroyed here instead of waiting for the last owner to let go.
  for (auto& state : routines_) {
    state->stopped = true;
    state->DestroyFrame();
  }
  routines_.clear();
  entities_.clear();
  audio_.reset();
  physics_.reset();
  // Comes after the teardown so that values stored by an OnDisable or OnDestroy are flushed too.
  if (preferences_) preferences_->Flush();
  std::erase(liveRuntimes, this);
  currentRuntime = liveRuntimes.empty() ? nullptr : liveRuntimes.back();
}

void Runtime::SetPreferences(std::unique_ptr<PreferenceStore> store) {
  if (store) preferences_ = std::move(store);
}

void Runtime::Step(float unscaledDtSeconds) {
  Scope current(*this);
  if (!(unscaledDtSeconds >= 0.0f)) unscaledDtSeconds = 0.0f;  // also catches NaN
  // After a long stall real time advances by the whole length, but game time only by the clamped
  // part. That also bounds how many physics steps the loop below has to catch up.
  const float clamped = std::min(unscaledDtSeconds, Time::kMaxFrameSeconds);
  // Counted up before anything runs: a NextFrame wait made in frame 7 stored 8, and this increment
  // is what makes it due.
  time_.frameCount_ += 1;
  time_.unscaledDeltaSeconds_ = unscaledDtSeconds;
  time_.realSeconds_ += unscaledDtSeconds;
  time_.deltaSeconds_ = clamped * time_.timeScale_;
  time_.gameSeconds_ += time_.deltaSeconds_;
  time_.fixedAccumulatorSeconds_ += time_.deltaSeconds_;

  audio_->Update(unscaledDtSeconds);
  RunDueStarts();
  phones_->Pump();
  input_->Deliver();
  // Must be read before Deliver, while the presses are still queued.
  if (seats_->QueuedCount() > 0) pressAwaitsStep_ = true;
  seats_->Deliver();
  // A tiny tolerance keeps frame times that are whole multiples of the step
  // (0.02 s frames) from losing a step to rounding.
  constexpr double kStepTolerance = 1e-7;
  const uint64_t stepsBefore = time_.physicsSteps_;
  // At 60 Hz and normal scale, the first frame leaves 0.0167 s and takes no step; the second
  // reaches 0.0333 s, takes one and keeps 0.0133 s.
  while (time_.fixedAccumulatorSeconds_ + kStepTolerance >= Time::kFixedStepSeconds) {
    time_.fixedAccumulatorSeconds_ -= Time::kFixedStepSeconds;
    FixedStep();
  }
  // A press that finds no step owed would wait a whole frame more for the
  // step that moves it (on a 60 Hz display one frame in six owes none). The
  // step that falls due before the next frame (judged by this frame's
  // length) is taken now instead; the accumulator keeps the debt, so the
  // steps stay 0.02 s each and 50 a second, and the physics is never ahead
  // of the scaled clock by more than a frame.
  if (pressAwaitsStep_ && time_.physicsSteps_ == stepsBefore &&
      time_.fixedAccumulatorSeconds_ + time_.deltaSeconds_ + kStepTolerance >= Time::kFixedStepSeconds) {
    // With a press in that first frame, 0.0167 + 0.0167 s passes 0.02 s, so the step runs now and
    // leaves -0.0033 s. The next frame only reaches 0.0133 s and takes none. At time scale 0 the
    // sum cannot reach a step, so the press keeps waiting.
    time_.fixedAccumulatorSeconds_ -= Time::kFixedStepSeconds;
    FixedStep();
  }
  // Only the tolerance's rounding is forgiven, never a step taken early.
  if (time_.fixedAccumulatorSeconds_ < 0.0 && time_.fixedAccumulatorSeconds_ > -kStepTolerance) {
    time_.fixedAccumulatorSeconds_ = 0.0;
  }
  RunDueStarts();
  RunUpdates();
  RunRoutines(false);
  if (renderBackend_) {
    ui_->Update();
    renderBackend_->Render(*this);
  }
  inEndOfFrame_ = true;
  RunRoutines(true);
  inEndOfFrame_ = false;
  if (!pendingScene_.empty()) {
    // Taken out and cleared before the load, so a LoadScene called by the new scene's own Awake
    // stays pending until the end of the next frame.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    PerformSceneLoad(name);
  }
  // Runs when this frame's passes over entities_ are finished, since erasing would shift their
  // indexes and free objects they still use.
  FreeDestroyed();
  audio_->Flush();
  preferences_->Flush();
}

void Runtime::StepFrames(int frames, float unscaledDtSeconds) {
  for (int i = 0; i < frames; ++i) Step(unscaledDtSeconds);
}

bool Runtime::StepUntil(const std::function<bool()>& condition, float maxSeconds, float unscaledDtSeconds) {
  double stepped = 0.0;
  while (!condition()) {
    // Checked after the condition, so a condition met by the very last step still counts. With a
    // limit of 1 s and 0.25 s frames there are at most four steps and five tests.
    if (stepped >= maxSeconds) return false;
    Step(unscaledDtSeconds);
    stepped += unscaledDtSeconds;
  }
  return true;
}

void Runtime::StepFromClock() {
  const auto now = std::chrono::steady_clock::now();
  float dt = 0.0f;
  // The first call has no earlier reading to subtract and steps a frame of zero length.
  if (clockStarted_) dt = std::chrono::duration<float>(now - lastClock_).count();
  clockStarted_ = true;
  lastClock_ = now;
  Step(dt);
}

Entity& Runtime::CreateEntity(std::string name) {
  entities_.push_back(std::make_unique<Entity>(*this, std::move(name)));
  // The entity sits on the heap, so this reference survives growth of entities_ and ends only when
  // the destroyed entity is freed.
  return *entities_.back();
}

void Runtime::Destroy(Entity& entity) {
  if (!entity.IsAlive()) return;
  DestroyTree(entity);
}

void Runtime::DestroyTree(Entity& entity) {
  if (entity.destroyed_) return;
  // Set before any callback, while IsAlive still holds, so an OnDestroy that destroys this entity
  // again returns at the check above.
  entity.destroyed_ = true;
  // Children go first, and from a copy, because their callbacks may change the parent's list.
  // Pointers in the copy stay valid since nothing is freed here.
  for (Entity* child : std::vector<Entity*>(entity.transform().Children())) DestroyTree(*child);
  for (size_t i = 0; i < entity.components_.size(); ++i) {
    Component& c = *entity.components_[i];
    if (c.IsAlive()) DestroyComponentNow(c);
  }
  entity.MarkDead();
  freeNeeded_ = true;
}

void Runtime::Destroy(Component& component) {
  if (!component.IsAlive()) return;
  DestroyComponentNow(component);
  freeNeeded_ = true;
}

// Callbacks are paired: OnDisable runs only after an OnEnable, OnDestroy only after an Awake, so a
// component that was never activated gets neither. The dead mark comes last, so weak handles still
// find the component during its own callbacks.
void Runtime::DestroyComponentNow(Component& component) {
  if (component.enableCalled_) {
    component.enableCalled_ = false;
    component.OnDisable();
  }
  component.StopAllRoutines();
  if (component.awoken_) component.OnDestroy();
  component.MarkDead();
}

// The flag goes on the root because PerformSceneLoad looks only at roots; marking a child
// therefore keeps its whole tree.
void Runtime::MarkDontDestroyOnLoad(Entity& entity) {
  Entity* root = &entity;
  while (root->transform().Parent()) root = root->transform().Parent();
  root->dontDestroyOnLoad_ = true;
}

void Runtime::RegisterTemplate(std::string name, TemplateBuilder builder) { templates_[std::move(name)] = std::move(builder); }

bool Runtime::HasTemplate(std::string_view name) const { return templates_.contains(std::string(name)); }

Entity* Runtime::Instantiate(std::string_view templateName, Vec3 position, float rotationDegrees) {
  Scope current(*this);
  Entity* root = nullptr;
  {
    CreationBatch batch(*this);
    root = BuildTemplate(templateName);
    if (!root) return nullptr;
    // Placed while the batch is open, so unless the entity was awake already, Awake sees the final
    // position and not the origin.
    root->transform().SetPosition(position);
    root->transform().SetRotationDegrees(rotationDegrees);
  }
  AnnounceInstance(*root);
  return root;
}

Entity* Runtime::Instantiate(std::string_view templateName) {
  Scope current(*this);
  Entity* root = nullptr;
  {
    CreationBatch batch(*this);
    root = BuildTemplate(templateName);
  }
  if (root) AnnounceInstance(*root);
  return root;
}

Entity* Runtime::BuildTemplate(std::string_view templateName) {
  auto it = templates_.find(std::string(templateName));
  if (it == templates_.end()) {
    log_.Error("unknown template \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  return &it->second(*this);
}

void Runtime::AnnounceInstance(Entity& root) {
  // An Awake may have removed the instance again; its memory stays until the
  // end of the frame.
  if (root.IsAlive() && instantiated.HasListeners()) instantiated.Raise(root);
}

void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
  // Registering a name again replaces its builder but keeps its index. This check needs the name
  // before the next line moves it away.
  if (!scenes_.contains(name)) sceneOrder_.push_back(name);
  scenes_[std::move(name)] = std::move(builder);
}

bool Runtime::HasScene(std::string_view name) const { return scenes_.contains(std::string(name)); }

bool Runtime::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    log_.Error("unknown scene \"" + std::string(name) + "\"");
    return false;
  }
  // A second request in the same frame replaces the first.
  pendingScene_ = std::string(name);
  return true;
}

// Frees the old scene's entities immediately, so it must not be called from component code inside
// a frame, where a loop over entities_ may be running.
bool Runtime::LoadSceneNow(std::string_view name) {
  if (!HasScene(name)) {
    log_.Error("unknown scene \"" + std::string(name) + "\"");
    return false;
  }
  Scope current(*this);
  PerformSceneLoad(std::string(name));
  return true;
}

int Runtime::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < sceneOrder_.size(); ++i) {
    if (sceneOrder_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

int Runtime::ActiveSceneIndex() const { return SceneIndex(activeScene_); }

void Runtime::PerformSceneLoad(const std::string& name) {
  for (size_t i = 0; i < entities_.size(); ++i) {
    Entity& e = *entities_[i];
    // Only roots are picked, as DestroyTree takes their children along.
    if (e.IsAlive() && !e.transform().Parent() && !e.dontDestroyOnLoad_) DestroyTree(e);
  }
  FreeDestroyed();
  // Set before the build, so builders and the Awakes that follow already read the new scene's
  // name.
  activeScene_ = name;
  {
    CreationBatch batch(*this);
    scenes_.at(name)(*this);
  }
  // The batch has closed by now, but Starts are still to come: they wait for the next Step.
  sceneLoaded.Raise(activeScene_);
}

std::vector<Entity*> Runtime::FindWithTag(std::string_view tag) const {
  std::vector<Entity*> out;
  FindWithTag(tag, out);
  return out;
}

void Runtime::FindWithTag(std::string_view tag, std::vector<Entity*>& out) const {
  // Clearing keeps the capacity, so a caller that passes the same vector each frame avoids new
  // allocations.
  out.clear();
  for (const auto& e : entities_) {
    if (e->IsAlive() && e->ActiveInHierarchy() && e->tag == tag) out.push_back(e.get());
  }
}

Entity* Runtime::FindByName(std::string_view name) const {
  for (const auto& e : entities_) {
    if (e->IsAlive() && e->ActiveInHierarchy() && e->name == name) return e.get();
  }
  return nullptr;
}

// Counts inactive entities too, but not destroyed ones that still await their free.
size_t Runtime::EntityCount() const {
  size_t count = 0;
  for (const auto& e : entities_) count += e->IsAlive() ? 1 : 0;
  return count;
}

void Runtime::EndCreation() {
  if (--creationDepth_ > 0) return;
  Scope current(*this);
  // Awake may create more entities; they join the queue.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i].get();
    if (c && c->entity().ActiveInHierarchy()) ActivateComponent(*c);
  }
  pendingAwake_.clear();
}

void Runtime::AwakeComponent(Component& component) {
  if (component.awoken_) return;
  component.awoken_ = true;
  // Queued before Awake runs, so a component comes ahead of those it creates in its Awake when
  // Starts are handed out.
  pendingStart_.emplace_back(&component);
  component.Awake();
}

void Runtime::ActivateComponent(Component& component) {
  if (!component.IsAlive()) return;
  AwakeComponent(component);
  // Everything is tested again because Awake may have destroyed, disabled or deactivated the
  // component.
  if (component.IsAlive() && component.enabled_ && !component.enableCalled_ && component.entity().ActiveInHierarchy()) {
    component.enableCalled_ = true;
    component.OnEnable();
  }
}

// awoken_ and started_ stay set, so a later activation calls OnEnable but not Awake or Start
// again. Routines are stopped for good, even when no OnDisable was due.
void Runtime::DeactivateComponent(Component& component) {
  if (component.enableCalled_) {
    component.enableCalled_ = false;
    component.OnDisable();
  }
  component.StopAllRoutines();
}

void Runtime::RunDueStarts() {
  if (pendingStart_.empty()) return;
  // Components awoken by a Start join the list and start in the next pass.
  std::vector<Ref<Component>> due;
  due.swap(pendingStart_);
  for (Ref<Component>& ref : due) {
    Component* c = ref.get();
    if (!c || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      pendingStart_.push_back(ref);  // starts once it is active and enabled
      continue;
    }
    // Marked before the call, so a Start that disables its own component is not repeated when it
    // is enabled again.
    c->started_ = true;
    c->Start();
  }
}

void Runtime::FixedStep() {
  time_.inFixedStep_ = true;
  for (size_t i = 0; i < entities_.size(); ++i) {
    Entity* e = entities_[i].get();
    if (!e->IsAlive() || !e->ActiveInHierarchy()) continue;
    for (size_t j = 0; j < e->components_.size(); ++j) {
      Component* c = e->components_[j].get();
      // Components created during the physics steps have not started yet, so they are passed over
      // until RunDueStarts has run after the last step.
      if (c->hasFixedUpdate_ && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
  }
  physics_->Step(Time::kFixedStepSeconds);
  time_.physicsSteps_ += 1;
  // Any step settles a waiting press, whether it was owed or taken early.
  pressAwaitsStep_ = false;
  physics_->DeliverTriggerContacts();
  time_.inFixedStep_ = false;
}

void Runtime::RunUpdates() {
  for (size_t i = 0; i < entities_.size(); ++i) {
    Entity* e = entities_[i].get();
    if (!e->IsAlive() || !e->ActiveInHierarchy()) continue;
    for (size_t j = 0; j < e->components_.size(); ++j) {
      Component* c = e->components_[j].get();
      // An entity created by an Update is reached later in this same loop, but its components are
      // skipped until their Start has run.
      if (c->hasUpdate_ && c->started_ && c->IsActiveAndEnabled()) c->Update();
    }
  }
}

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  // An empty routine yields an empty handle, which reads as not running.
  if (!h) return RoutineHandle{};
  auto state = std::make_shared<RoutineState>();
  state->handle = h;
  state->runtime = this;
  state->owner = &owner;
  state->ownerLife = owner.Life();
  state->self = state;
  // Must be set before the first resume, because every wait type reaches the state through the
  // promise. The raw pointer suffices, as the state owns the coroutine frame.
  h.promise().state = state.get();
  owner.KeepRoutine(state);
  routines_.push_back(state);
  ResumeRoutine(state);
  return RoutineHandle{state};
}

void Runtime::ResumeRoutine(const std::shared_ptr<RoutineState>& state) {
  if (state->Finished() || !state->handle) return;
  state->wait = WaitKind::None;
  // While this is set DestroyFrame does nothing, so a routine that stops itself keeps its frame
  // until resume returns; the check below then destroys it.
  state->running = true;
  state->handle.resume();
  state->running = false;
  // Read before DestroyFrame, which clears the handle.
  const bool finished = state->handle.done();
  if (finished || state->stopped) {
    if (finished) state->done = true;
    state->DestroyFrame();
  }
  if (!finished) return;
  // Waiters continue at once, not in the next pass: when a child ends in frame 7, its parent goes
  // on in frame 7, and so does whoever awaits the parent if that ends too.
  auto waiters = std::move(state->waiters);
  for (auto& weak : waiters) {
    auto waiter = weak.lock();
    if (waiter && !waiter->Finished() && waiter->ownerLife && waiter->ownerLife->alive) ResumeRoutine(waiter);
  }
}

void Runtime::RunRoutines(bool endOfFrame) {
  const uint64_t frame = time_.frameCount_;
  // Waits are given in float seconds and clocks sum float frame times; a
  // microsecond of slack keeps "0.3 s after three 0.1 s frames" on time.
  constexpr double kWaitSlackSeconds = 1e-6;
  // Routines started here run to their first wait at once, so only the
  // entries present now are due in this pass.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy of the pointer, because a resumed routine may start another and make routines_
    // reallocate.
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->Finished() || !s->handle || s->running) continue;
    if (!s->ownerLife || !s->ownerLife->alive) {
      s->stopped = true;
      s->DestroyFrame();
      continue;
    }
    bool due = false;
    switch (s->wait) {
      case WaitKind::EndOfFrame:
        due = endOfFrame && frame >= s->resumeFrame;
        break;
      case WaitKind::NextFrame:
        due = !endOfFrame && frame >= s->resumeFrame;
        break;
      case WaitKind::Seconds:
        // With the time scale at 0 game time stands still, so a positive wait stays pending, while
        // a Realtime wait still comes due.
        due = !endOfFrame && frame >= s->resumeFrame && time_.gameSeconds_ + kWaitSlackSeconds >= s->resumeAtSeconds;
        break;
      case WaitKind::Realtime:
        due = !endOfFrame && frame >= s->resumeFrame && time_.realSeconds_ + kWaitSlackSeconds >= s->resumeAtSeconds;
        break;
      // Not polled here: the awaited routine wakes its waiters from ResumeRoutine.
      case WaitKind::Routine:
      case WaitKind::None:
        break;
    }
    if (due) ResumeRoutine(s);
  }
  if (endOfFrame) {
    // Finished entries leave the list only after the day's last loop over it, so the indexes used
    // above stay valid.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->Finished() || !s->handle; });
  }
}

void Runtime::FreeDestroyed() {
  if (!freeNeeded_) return;
  freeNeeded_ = false;
  for (auto& e : entities_) {
    // Components of a dead entity are left alone, as they go with it in the final erase.
    if (!e->IsAlive()) continue;
    auto& comps = e->components_;
    std::erase_if(comps, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
  }
  // Unlink dead entities from living parents before freeing them.
  for (auto& e : entities_) {
    if (e->IsAlive()) continue;
    if (Entity* parent = e->transform_.parent_) {
      std::erase(parent->transform_.children_, e.get());
      e->transform_.parent_ = nullptr;
    }
    // Cleared so that no child is left pointing at a parent about to be freed.
    for (Entity* child : e->transform_.children_) child->transform_.parent_ = nullptr;
    e->transform_.children_.clear();
  }
  std::erase_if(entities_, [](const std::unique_ptr<Entity>& e) { return !e->IsAlive(); });
}

}  // namespace engine
