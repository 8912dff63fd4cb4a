// Speed of a whole headless match against the bare physics work it needs.
//
//   build/bench/sim/match_bench
//
// BM_CountdownMatchTenBots plays a 60 s countdown match of ten bot seats in
// the hall and reports simulated seconds per wall second. BM_BarePhysics runs
// the same Box2D work straight on a b2World: the hall's solid shapes, ten
// character bodies with their catching areas moved along the paths the
// characters took in that match, a world step, and the ground test and the
// ray casts each character makes every step. The ratio of the two per-step
// times is what the engine and the game add on top of the physics.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Runtime.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/ui/Button.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/Layers.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"

namespace {

constexpr float kStepSeconds = 0.02f;

game::content::MatchSetup TenBots() {
  game::content::MatchSetup setup;
  setup.players = 0;
  setup.fill = 10;
  setup.arena = "hall";
  setup.seed = 7;
  setup.idleHumans = true;
  return setup;
}

void BM_CountdownMatchTenBots(benchmark::State& state) {
  double simulated = 0.0;
  uint64_t steps = 0;
  for (auto _ : state) {
    auto report = game::content::PlayHeadlessMatch(TenBots());
    if (!report) {
      state.SkipWithError("the match did not run");
      return;
    }
    simulated += report->durationSeconds;
    steps += report->physicsSteps;
  }
  state.counters["simSecondsPerWallSecond"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["physicsStepsPerSecond"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CountdownMatchTenBots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One physics step's worth of what a character is and asks.
struct CharacterPose {
  b2Vec2 position;
  float angleRadians = 0.0f;
  bool flipped = false;
  bool live = false;
};

// The characters' poses at every step of one match, by seat.
std::vector<std::vector<CharacterPose>> RecordPaths() {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.random().Seed(7);
  game::content::RegisterLevels(runtime);
  runtime.LoadSceneNow(game::content::LevelSceneName("hall"));
  game::PlayerCountManager::instance->playerCount = 0;
  runtime.StepFrames(20, kStepSeconds);
  if (auto* ready = runtime.FindFirst<game::ReadyButton>()) ready->entity().GetComponent<engine::Button>()->Press();
  std::vector<std::vector<CharacterPose>> steps;
  for (int i = 0; i < 3000; ++i) {
    runtime.Step(kStepSeconds);
    std::vector<CharacterPose> poses(game::kMaxSeats);
    for (auto* c : runtime.FindAll<game::PlayerMovement>()) {
      if (c->playerID < 0 || c->playerID >= game::kMaxSeats) continue;
      const engine::Vec3 p = c->transform().Position();
      poses[static_cast<size_t>(c->playerID)] = {{p.x, p.y}, c->transform().RotationDegrees() * engine::kDegToRad,
                                                c->transform().localScale.y < 0.0f, true};
    }
    steps.push_back(std::move(poses));
  }
  return steps;
}

struct ClosestRay : b2RayCastCallback {
  bool hit = false;
  float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
    if (fixture->IsSensor() || fixture->GetFilterData().categoryBits != 1) return -1.0f;
    hit = true;
    return fraction;
  }
};

struct Overlap : b2QueryCallback {
  b2CircleShape circle;
  b2Transform at;
  bool hit = false;
  bool ReportFixture(b2Fixture* fixture) override {
    if (fixture->IsSensor() || fixture->GetFilterData().categoryBits != 1) return true;
    if (b2TestOverlap(fixture->GetShape(), 0, &circle, 0, fixture->GetBody()->GetTransform(), at)) {
      hit = true;
      return false;
    }
    return true;
  }
};

bool Ray(b2World& world, b2Vec2 from, b2Vec2 direction, float length) {
  ClosestRay cb;
  world.RayCast(&cb, from, from + length * direction);
  return cb.hit;
}

void BM_BarePhysics(benchmark::State& state) {
  static const auto paths = RecordPaths();
  b2World world({0.0f, -9.81f});
  auto box = [&](float x, float y, float w, float h) {
    b2BodyDef def;
    def.position = {x, y};
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(w / 2, h / 2);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.filter.categoryBits = 1;
    fd.filter.maskBits = 1u << game::kRunningPlayerLayer;
    body->CreateFixture(&fd);
  };
  // The hall of game/content/Arenas.cpp.
  box(0, -10.5f, 38, 1);
  box(0, 10.5f, 38, 1);
  box(-18.5f, 0, 1, 20);
  box(18.5f, 0, 1, 20);
  box(0, 0, 8, 3);
  box(-11.5f, 0, 4, 1);
  box(11.5f, 0, 4, 1);
  std::vector<b2Body*> bodies;
  for (int seat = 0; seat < game::kMaxSeats; ++seat) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = 0.0f;
    def.allowSleep = false;
    def.fixedRotation = true;
    def.position = {100.0f + seat * 3.0f, 100.0f};
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.4f;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.filter.categoryBits = 1u << game::kRunningPlayerLayer;
    fd.filter.maskBits = 1u | (1u << game::kCatchingAreaLayer);
    body->CreateFixture(&fd);
    b2CircleShape area;
    area.m_radius = 0.3f;
    area.m_p = {0.55f, 0.0f};
    b2FixtureDef ad;
    ad.shape = &area;
    ad.isSensor = true;
    ad.filter.categoryBits = 1u << game::kCatchingAreaLayer;
    ad.filter.maskBits = 1u << game::kRunningPlayerLayer;
    body->CreateFixture(&ad);
    bodies.push_back(body);
  }
  size_t step = 0;
  uint64_t steps = 0;
  int grounded = 0;
  for (auto _ : state) {
    const auto& poses = paths[step];
    step = (step + 1) % paths.size();
    for (size_t seat = 0; seat < bodies.size(); ++seat) {
      const CharacterPose& pose = poses[seat];
      if (!pose.live) continue;
      const b2Vec2 right{std::cos(pose.angleRadians), std::sin(pose.angleRadians)};
      const b2Vec2 up{-right.y, right.x};
      const b2Vec2 down = -up;
      // The ground test at the feet.
      Overlap overlap;
      overlap.circle.m_radius = 0.2f;
      overlap.at.Set(pose.position + 0.5f * (pose.flipped ? up : down), 0.0f);
      b2AABB aabb;
      overlap.circle.ComputeAABB(&aabb, overlap.at, 0);
      world.QueryAABB(&overlap, aabb);
      grounded += overlap.hit ? 1 : 0;
      // The two ground probes, and the long ones when a probe misses.
      const b2Vec2 probe = pose.flipped ? up : down;
      const bool rear = Ray(world, pose.position - 0.2f * right, probe, 1.5f);
      const bool front = Ray(world, pose.position + 0.2f * right, probe, 1.5f);
      if (!rear || !front) {
        Ray(world, pose.position - 0.2f * right, up, 5.0f);
        Ray(world, pose.position + 0.2f * right, up, 5.0f);
      }
      bodies[seat]->SetTransform(pose.position, pose.angleRadians);
    }
    world.Step(kStepSeconds, 8, 3);
    ++steps;
  }
  benchmark::DoNotOptimize(grounded);
  state.counters["simSecondsPerWallSecond"] =
      benchmark::Counter(static_cast<double>(steps) * kStepSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarePhysics)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
