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

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Runtime.h"
#include "engine/physics/PhysicsScene.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/Layers.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"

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

// One physics step of the match as the physics saw it: every character's
// pose as the step got it, and every query the characters made before it.
struct CharacterPose {
  uint64_t character = 0;  // which character, in creation order
  b2Vec2 position;
  float angleRadians = 0.0f;
};
struct Query {
  bool ray = false;
  b2Vec2 origin;
  b2Vec2 direction;  // unit; rays only
  float lengthOrRadius = 0.0f;
};
struct RecordedStep {
  std::vector<Query> queries;
  std::vector<CharacterPose> poses;
};

std::vector<RecordedStep> RecordMatch() {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.random().Seed(7);
  game::content::RegisterLevels(runtime);
  runtime.LoadSceneNow(game::content::LevelSceneName("hall"));
  game::PlayerCountManager::instance->playerCount = 0;
  // Ready once the initial spawn is over, as the simulator does.
  runtime.StepUntil([&] { return game::content::InitialSpawnFinished(runtime); }, 10.0f, kStepSeconds);
  game::content::PressReady(runtime);

  std::vector<std::pair<std::shared_ptr<engine::LifeFlag>, uint64_t>> serials;
  std::vector<RecordedStep> steps(1);
  engine::PhysicsScene& physics = runtime.physics();
  physics.onOverlapQuery = [&](engine::Vec2 center, float radius, engine::physics::LayerMask) {
    steps.back().queries.push_back({false, {center.x, center.y}, {0.0f, 0.0f}, radius});
  };
  physics.onRaycastQuery = [&](engine::Vec2 origin, engine::Vec2 direction, float length, engine::physics::LayerMask) {
    const engine::Vec2 unit = direction.Normalized();
    steps.back().queries.push_back({true, {origin.x, origin.y}, {unit.x, unit.y}, length});
  };
  physics.beforeWorldStep = [&] {
    for (auto* c : runtime.FindAll<game::PlayerMovement>()) {
      uint64_t serial = 0;
      for (const auto& [life, id] : serials) {
        if (life == c->Life()) serial = id;
      }
      if (serial == 0) {
        serial = serials.size() + 1;
        serials.emplace_back(c->Life(), serial);
      }
      const engine::Vec3 p = c->transform().Position();
      steps.back().poses.push_back({serial, {p.x, p.y}, c->transform().RotationDegrees() * engine::kDegToRad});
    }
    steps.emplace_back();
  };
  while (steps.size() <= 3000) runtime.Step(kStepSeconds);
  steps.pop_back();
  physics.onOverlapQuery = nullptr;
  physics.onRaycastQuery = nullptr;
  physics.beforeWorldStep = nullptr;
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

b2Body* CreateCharacterBody(b2World& world, b2Vec2 at) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.gravityScale = 0.0f;
  def.allowSleep = false;
  def.fixedRotation = true;
  def.position = at;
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
  return body;
}

void BM_BarePhysics(benchmark::State& state) {
  static const auto recording = RecordMatch();
  b2World world({0.0f, -9.81f});
  world.SetContinuousPhysics(false);  // as the level sets it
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
  std::vector<std::pair<uint64_t, b2Body*>> bodies;  // by character
  size_t step = 0;
  uint64_t steps = 0;
  int hits = 0;
  for (auto _ : state) {
    const RecordedStep& recorded = recording[step];
    step = (step + 1) % recording.size();
    for (const Query& q : recorded.queries) {
      if (q.ray) {
        hits += Ray(world, q.origin, q.direction, q.lengthOrRadius) ? 1 : 0;
      } else {
        Overlap overlap;
        overlap.circle.m_radius = q.lengthOrRadius;
        overlap.at.Set(q.origin, 0.0f);
        b2AABB aabb;
        overlap.circle.ComputeAABB(&aabb, overlap.at, 0);
        world.QueryAABB(&overlap, aabb);
        hits += overlap.hit ? 1 : 0;
      }
    }
    // Characters come and go as in the match.
    for (auto it = bodies.begin(); it != bodies.end();) {
      const bool live = std::any_of(recorded.poses.begin(), recorded.poses.end(),
                                    [&](const CharacterPose& p) { return p.character == it->first; });
      if (live) {
        ++it;
      } else {
        world.DestroyBody(it->second);
        it = bodies.erase(it);
      }
    }
    for (const CharacterPose& pose : recorded.poses) {
      b2Body* body = nullptr;
      for (auto& [character, b] : bodies) {
        if (character == pose.character) body = b;
      }
      if (!body) {
        body = CreateCharacterBody(world, pose.position);
        bodies.emplace_back(pose.character, body);
      }
      body->SetLinearVelocity({0.0f, 0.0f});
      body->SetTransform(pose.position, pose.angleRadians);
    }
    world.Step(kStepSeconds, 8, 3);
    ++steps;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["simSecondsPerWallSecond"] =
      benchmark::Counter(static_cast<double>(steps) * kStepSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarePhysics)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
