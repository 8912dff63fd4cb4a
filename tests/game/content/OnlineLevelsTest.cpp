/*
 * Loads one arena as a local and as an online level and compares the camera bounds and the walls,
 * without connecting to a room. Load returns copies, because its runtime ends with the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "game/content/Content.h"
#include "game/online/RoomConnector.h"

namespace game::content {
namespace {

struct Shown {
  engine::Vec2 boundsMin;
  engine::Vec2 boundsMax;
  bool walls = false;
};

Shown Load(const std::string& scene) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  RegisterScenes(runtime);
  runtime.LoadSceneNow(scene);
  // Must come before the first step, so that the connector does not start connecting in it. A
  // local level may have none.
  if (auto* connector = runtime.FindFirst<RoomConnector>()) connector->AutoConnect = false;
  runtime.Step(0.02f);
  const engine::Entity* camera = runtime.FindByName(kCameraName);
  EXPECT_NE(camera, nullptr) << scene;
  const engine::Camera* view = camera ? camera->GetComponent<engine::Camera>() : nullptr;
  EXPECT_NE(view, nullptr) << scene;
  // Without a camera the result says no walls, so the test fails at its checks and not on a null
  // pointer.
  if (!view) return {};
  return {view->boundsMin, view->boundsMax, runtime.FindByName("Walls") != nullptr};
}

TEST(OnlineLevels, TheOnlineArenaShowsItsWallsAndFitsTheSameBoundsAsTheLocalLevel) {
  const Shown local = Load(LevelSceneName(kOnlineArena));
  const Shown online = Load(OnlineSceneName(kOnlineArena));
  EXPECT_TRUE(local.walls);
  EXPECT_TRUE(online.walls);
  EXPECT_EQ(online.boundsMin, local.boundsMin);
  EXPECT_EQ(online.boundsMax, local.boundsMax);
  // The arena's own bounds, not the camera's default square.
  EXPECT_NE(online.boundsMax, (engine::Vec2{10.25f, 10.25f}));
}

}  // namespace
}  // namespace game::content
