/*
 * Registers two services with a runtime and logs their calls into one shared list, so that a
 * single comparison checks lookup, per-frame calls and teardown order. The services write as a
 * frame begins and on destruction; a component writes when it starts and when it is destroyed,
 * looking its service up by interface both times.
 */
#include "engine/RuntimeService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace engine {
namespace {

// Two interfaces a service may stand behind.
class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet() const = 0;
};
class Counter {
 public:
  virtual ~Counter() = default;
  virtual int Count() const = 0;
};

class Desk final : public RuntimeService, public Greeter, public Counter {
 public:
  Desk(std::string word, std::vector<std::string>& calls) : word_(std::move(word)), calls_(calls) {}
  ~Desk() override { calls_.push_back(word_ + " gone"); }
  void BeginFrame(Runtime& runtime) override { calls_.push_back(word_ + " frame " + std::to_string(runtime.time().FrameCount())); }
  std::string Greet() const override { return word_; }
  int Count() const override { return 1; }

 private:
  std::string word_;
  std::vector<std::string>& calls_;
};

// Uses a service before its first frame and as it goes.
class Visitor : public Component {
 public:
  std::vector<std::string>* calls = nullptr;
  void Start() override { calls->push_back("start sees " + runtime().FindService<Greeter>()->Greet()); }
  void OnDestroy() override {
    Greeter* greeter = runtime().FindService<Greeter>();
    calls->push_back(std::string("destroy sees ") + (greeter ? greeter->Greet() : "nothing"));
  }
};

TEST(RuntimeService, IsFoundByItsInterfacesBegunEveryFrameAndOutlivesEveryEntity) {
  // Declared outside the block because the services and the visitor still write to it while the
  // runtime is destroyed at the block's end.
  std::vector<std::string> calls;
  {
    Runtime runtime;
    EXPECT_EQ(runtime.FindService<Greeter>(), nullptr);
    runtime.AddService(std::make_unique<Desk>("first", calls));
    runtime.AddService(std::make_unique<Desk>("second", calls));
    EXPECT_EQ(runtime.FindService<Greeter>()->Greet(), "second");  // the later one takes precedence
    EXPECT_EQ(runtime.FindService<Counter>()->Count(), 1);
    // The list is set after AddComponent but before the first Step, which is where Start first
    // uses it.
    runtime.CreateEntity("visitor").AddComponent<Visitor>().calls = &calls;
    runtime.Step(0.02f);
    runtime.Step(0.02f);
  }
  // Both services begin frame 1 before Start runs, and at teardown the visitor still finds
  // "second", since entities go before services.
  EXPECT_EQ(calls, (std::vector<std::string>{"first frame 1", "second frame 1", "start sees second", "first frame 2",
                                             "second frame 2", "destroy sees second", "first gone", "second gone"}));
}

}  // namespace
}  // namespace engine
