#include <gtest/gtest.h>

#include <memory>

#include "engine/Runtime.h"
#include "engine/RuntimeInstance.h"

namespace engine {
namespace {

// A singleton as the game writes them: the first one wins, later copies go.
class Referee : public Component {
 public:
  static inline RuntimeInstance<Referee> instance;
  void Awake() override {
    if (instance && instance.get() != this) {
      runtime().Destroy(entity());
      return;
    }
    instance = this;
  }
};

// Reads the singleton from inside its runtime's frame.
class RefereeWatcher : public Component {
 public:
  Referee* seen = nullptr;
  void Update() override { seen = Referee::instance.get(); }
};

Referee& AddReferee(Runtime& rt) {
  Entity& e = rt.CreateEntity("referee");
  return e.AddComponent<Referee>();
}

TEST(RuntimeInstance, EachRuntimeSeesItsOwnSingleton) {
  Runtime a;
  Referee& refA = AddReferee(a);
  RefereeWatcher& watchA = a.CreateEntity("watch").AddComponent<RefereeWatcher>();
  Runtime b;  // now current
  Referee& refB = AddReferee(b);
  RefereeWatcher& watchB = b.CreateEntity("watch").AddComponent<RefereeWatcher>();

  // Each runtime's frame reads its own, whichever was current before.
  a.Step(0.02f);
  b.Step(0.02f);
  a.Step(0.02f);
  EXPECT_EQ(watchA.seen, &refA);
  EXPECT_EQ(watchB.seen, &refB);
  // Outside a frame, reads go to the current runtime: stepping another one
  // leaves it as it was.
  EXPECT_EQ(Referee::instance.get(), &refB);
  {
    Runtime::Scope scope(a);
    EXPECT_EQ(Referee::instance.get(), &refA);
  }
  EXPECT_EQ(Referee::instance.get(), &refB);
  a.MakeCurrent();
  EXPECT_EQ(Referee::instance.get(), &refA);
}

TEST(RuntimeInstance, ALaterCopyInTheSameRuntimeRemovesItself) {
  Runtime a;
  Referee& first = AddReferee(a);
  Referee& second = AddReferee(a);
  EXPECT_EQ(Referee::instance.get(), &first);
  EXPECT_FALSE(second.IsAlive());

  // A copy in another runtime is that runtime's first.
  Runtime b;
  Referee& other = AddReferee(b);
  EXPECT_TRUE(other.IsAlive());
  EXPECT_EQ(Referee::instance.get(), &other);
}

TEST(RuntimeInstance, ReadsEmptyOnceDestroyedAndFallsBackWhenTheCurrentRuntimeDies) {
  auto a = std::make_unique<Runtime>();
  Referee& refA = AddReferee(*a);
  {
    Runtime b;
    AddReferee(b);
  }
  // b died while current: the newest live runtime, a, is current again.
  EXPECT_EQ(Runtime::Current(), a.get());
  EXPECT_EQ(Referee::instance.get(), &refA);
  a->Destroy(refA.entity());
  EXPECT_FALSE(Referee::instance);
  a.reset();
  EXPECT_EQ(Runtime::Current(), nullptr);
  EXPECT_FALSE(Referee::instance);
}

}  // namespace
}  // namespace engine
