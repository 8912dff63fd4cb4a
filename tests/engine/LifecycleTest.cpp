// The engine's frame order, pinned by a component that records its calls.
// Read top to bottom, this is also how a frame runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

// Puts lifecycle callbacks and routine steps into one vector, so a test can check their order
// relative to each other with a single comparison.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>& calls) : calls_(calls) {}
  void Awake() override { calls_.push_back("Awake"); }
  void OnEnable() override { calls_.push_back("OnEnable"); }
  void Start() override {
    calls_.push_back("Start");
    // The routine runs up to its first co_await inside this call, so "routine begins" comes
    // directly after "Start" and before that frame's FixedUpdate.
    StartRoutine(Routines());
  }
  void FixedUpdate() override { calls_.push_back("FixedUpdate"); }
  void OnTriggerEnter(Collider& other) override { calls_.push_back("OnTriggerEnter " + other.entity().name); }
  void Update() override { calls_.push_back("Update"); }
  void OnDisable() override { calls_.push_back("OnDisable"); }
  void OnDestroy() override { calls_.push_back("OnDestroy"); }

 private:
  // Each wait has a log line on both sides. Both resumes fall in the frame after the start, behind
  // Update, because the end of frame waited for is that of the frame in which the routine woke.
  Routine Routines() {
    calls_.push_back("routine begins");
    co_await NextFrame();
    calls_.push_back("routine after next frame");
    co_await EndOfFrame();
    calls_.push_back("routine at end of frame");
  }
  std::vector<std::string>& calls_;
};

TEST(Lifecycle, RunsCallsInTheDocumentedFrameOrder) {
  std::vector<std::string> calls;  // outlives the runtime, which tears its entities down
  Runtime runtime;

  Entity& wall = runtime.CreateEntity("wall");
  wall.AddComponent<BoxCollider>().size = {1.0f, 1.0f};

  Entity* actor = nullptr;
  {
    // Holds back Awake and OnEnable until the closing brace, so the components can be added and
    // configured first. The actor pointer is declared outside because it is needed after the batch
    // ends.
    Runtime::CreationBatch batch(runtime);
    actor = &runtime.CreateEntity("actor");
    actor->AddComponent<Recorder>(calls);
    auto& body = actor->AddComponent<Rigidbody>();
    body.followTransform = true;
    auto& sensor = actor->AddComponent<CircleCollider>();
    sensor.isTrigger = true;
    sensor.radius = 0.25f;
    // The circle's centre is 0.2 from the wall's default place, less than its radius of 0.25, so
    // the two touch from the first physics step.
    actor->transform().localPosition = {0.2f, 0.0f, 0.0f};  // overlapping the wall
    EXPECT_TRUE(calls.empty()) << "Awake waits until the builder has set the fields";
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"Awake", "OnEnable"}));

  calls.clear();
  runtime.Step(Time::kFixedStepSeconds);  // one frame, one physics step
  // The trigger is reported between FixedUpdate and Update, in the same frame that runs Start.
  EXPECT_EQ(calls, (std::vector<std::string>{"Start", "routine begins", "FixedUpdate", "OnTriggerEnter wall", "Update"}));

  calls.clear();
  runtime.Step(Time::kFixedStepSeconds);
  // Start is not repeated, and the overlap that began in the first frame brings no second
  // OnTriggerEnter.
  EXPECT_EQ(calls, (std::vector<std::string>{"FixedUpdate", "Update", "routine after next frame", "routine at end of frame"}));

  calls.clear();
  runtime.Destroy(*actor);
  // Compared before any further Step: Destroy makes both calls itself, disable first.
  EXPECT_EQ(calls, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
  runtime.Step(Time::kFixedStepSeconds);
  EXPECT_EQ(calls.size(), 2u) << "a destroyed entity gets no more calls";
}

// One Destroy is checked against the entity, its component and its child, each through a weak
// handle taken beforehand.
TEST(Lifecycle, DestroyTakesEffectAtOnceAndFreesAtTheEndOfTheFrame) {
  std::vector<std::string> calls;  // outlives the runtime, which tears its entities down
  Runtime runtime;
  Entity& e = runtime.CreateEntity("doomed");
  Recorder& recorder = e.AddComponent<Recorder>(calls);
  Entity& child = runtime.CreateEntity("child");
  child.SetParent(&e);
  Ref<Entity> entityRef = e;
  Ref<Recorder> componentRef = recorder;
  Ref<Entity> childRef = child;
  runtime.Step(0.02f);

  runtime.Destroy(e);
  EXPECT_FALSE(entityRef) << "weak handles read empty at once";
  EXPECT_FALSE(componentRef);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_EQ(runtime.FindByName("doomed"), nullptr);
  EXPECT_TRUE(runtime.FindAll<Recorder>().empty());
  EXPECT_EQ(runtime.EntityCount(), 0u);
  // This goes through the plain reference, which is good only until the next Step frees the
  // component.
  EXPECT_EQ(recorder.RunningRoutineCount(), 0u) << "memory is still there until the frame ends";
  runtime.Step(0.02f);
  EXPECT_EQ(runtime.EntityCount(), 0u);
}

TEST(Lifecycle, DestroyingOneComponentKeepsTheEntity) {
  std::vector<std::string> calls;  // outlives the runtime, which tears its entities down
  Runtime runtime;
  Entity& e = runtime.CreateEntity("keeper");
  Recorder& recorder = e.AddComponent<Recorder>(calls);
  runtime.Step(0.02f);
  runtime.Destroy(recorder);
  EXPECT_EQ(e.GetComponent<Recorder>(), nullptr);
  // Drops whatever creation, the first frame and the destroy recorded, so the check below covers
  // only the frame that follows.
  calls.clear();
  runtime.Step(0.02f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(runtime.FindByName("keeper"), &e);
}

TEST(Lifecycle, DeactivatedEntityGetsNoCallsAndItsRoutinesStop) {
  std::vector<std::string> calls;  // outlives the runtime, which tears its entities down
  Runtime runtime;
  Entity& parent = runtime.CreateEntity("parent");
  Entity& e = runtime.CreateEntity("child");
  e.SetParent(&parent);
  Recorder& recorder = e.AddComponent<Recorder>(calls);
  runtime.Step(0.02f);
  // One frame in, the routine has begun and is suspended at NextFrame.
  EXPECT_EQ(recorder.RunningRoutineCount(), 1u);

  calls.clear();
  parent.SetActive(false);
  EXPECT_FALSE(e.ActiveInHierarchy());
  // Deactivating the parent is enough: the child is disabled within the SetActive call, without a
  // frame in between.
  EXPECT_EQ(calls, (std::vector<std::string>{"OnDisable"}));
  EXPECT_EQ(recorder.RunningRoutineCount(), 0u);
  EXPECT_TRUE(runtime.FindAll<Recorder>().empty()) << "searches skip inactive entities";
  runtime.StepFrames(3, 0.02f);
  EXPECT_EQ(calls.size(), 1u);

  parent.SetActive(true);
  runtime.Step(0.02f);
  // The list was not cleared, so the earlier OnDisable leads it. No routine lines follow: the old
  // routine was stopped, and Start, which would launch a new one, does not run again.
  EXPECT_EQ(calls, (std::vector<std::string>{"OnDisable", "OnEnable", "FixedUpdate", "Update"}))
      << "Start and Awake run once in an entity's life";
}

TEST(Lifecycle, EntityCreatedInactiveAwakesWhenFirstActivated) {
  std::vector<std::string> calls;  // outlives the runtime, which tears its entities down
  Runtime runtime;
  Entity* e = nullptr;
  {
    Runtime::CreationBatch batch(runtime);
    e = &runtime.CreateEntity("sleeper");
    // Deactivated before the component is added and before the batch ends, so closing the batch
    // has nothing to awaken.
    e->SetActive(false);
    e->AddComponent<Recorder>(calls);
  }
  runtime.Step(0.02f);
  EXPECT_TRUE(calls.empty());
  e->SetActive(true);
  // SetActive makes these two calls itself; Start waits for the next frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"Awake", "OnEnable"}));
  runtime.Step(0.02f);
  // Index 2 is the first entry after Awake and OnEnable.
  EXPECT_EQ(calls[2], "Start");
}

TEST(Lifecycle, DisabledComponentSkipsFrameCallsButKeepsItsRoutines) {
  std::vector<std::string> calls;  // outlives the runtime, which tears its entities down
  Runtime runtime;
  Entity& e = runtime.CreateEntity("e");
  Recorder& recorder = e.AddComponent<Recorder>(calls);
  runtime.Step(0.02f);
  calls.clear();
  recorder.SetEnabled(false);
  runtime.Step(0.02f);
  // The first frame left the routine waiting at NextFrame. Disabling the component drops
  // FixedUpdate and Update but lets both waits finish, unlike deactivating the entity, which stops
  // the routine.
  EXPECT_EQ(calls, (std::vector<std::string>{"OnDisable", "routine after next frame", "routine at end of frame"}));
}

}  // namespace
}  // namespace engine
