/*
 * Loads arena levels and checks what the players see in them: the camera's bounds, the wall and
 * floor sprites, the seat buttons and their labels, and the free space round the rooms. Most tests
 * take one level from LevelFixture, while the test over all window shapes builds a runtime of its
 * own for each arena. Positions in the world are taken through the camera into pixels and compared
 * there with the screen rectangles of the buttons. Counts of what was found stand beside the
 * loops, so that a loop over nothing cannot pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/SeatButton.h"
#include "engine/input/SeatRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/View.h"
#include "engine/ui/Image.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/ArenaInfo.h"
#include "game/match/DeathManager.h"
#include "game/match/PauseControl.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "tests/game/LevelFixture.h"

namespace game::content {
namespace {

// Fifty steps make one second of game time, so a wait of 5 seconds is at most 250 steps.
constexpr float kFrameSeconds = 0.02f;

using Level = LevelFixture;

TEST(Level, TheCameraHoldsTheArenaAndTheArenaIsDrawnAsTheStaticBackground) {
  Level level;
  const engine::Camera* camera = level.rt.FindFirst<engine::Camera>();
  const ArenaInfo* info = level.rt.FindFirst<ArenaInfo>();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(camera->entity().name, kCameraName) << "the camera the screen shake moves";
  // It holds every room with a strip of the wall round it, and no more than
  // the arena: the outer wall may go under the seat rows.
  ASSERT_FALSE(info->rooms.empty());
  for (const auto& room : info->rooms) {
    for (const engine::Vec2& p : room) {
      // Strictly less and strictly greater: a room corner right on the camera's edge would leave
      // no wall to be seen there. The arena's own bounds further down may be touched.
      EXPECT_LT(camera->boundsMin.x, p.x);
      EXPECT_LT(camera->boundsMin.y, p.y);
      EXPECT_GT(camera->boundsMax.x, p.x);
      EXPECT_GT(camera->boundsMax.y, p.y);
    }
  }
  EXPECT_GE(camera->boundsMin.x, info->boundsMin.x);
  EXPECT_GE(camera->boundsMin.y, info->boundsMin.y);
  EXPECT_LE(camera->boundsMax.x, info->boundsMax.x);
  EXPECT_LE(camera->boundsMax.y, info->boundsMax.y);
  EXPECT_EQ(camera->backgroundColor, info->backgroundColor);
  int solids = 0;
  for (engine::Entity* part : level.rt.FindWithTag("Arena")) {
    const auto* sprite = part->GetComponent<engine::SpriteRenderer>();
    if (!sprite) continue;  // a room: drawn as the floor inside the walls
    ++solids;
    EXPECT_TRUE(sprite->isStatic) << part->name;
  }
  // Without this, a level whose parts have no sprites would pass the loop above.
  EXPECT_GE(solids, 3);
  // The walls fill the bounds; each room is cut out of them in the
  // background colour.
  const engine::Entity* walls = level.rt.FindByName("Walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->GetComponent<engine::SpriteRenderer>()->color, info->wallColor);
  const engine::Entity* floor = level.rt.FindByName("RoomFloor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->GetComponent<engine::SpriteRenderer>()->points, info->rooms[0]);
}

TEST(Level, NoSeatButtonThePauseButtonOrTheClockCoversARoomOfAnyArenaOnAnyWindowShape) {
  struct Window {
    const char* name;
    float w;
    float h;
  };
  const Window windows[] = {{"16:9", 1280, 720}, {"4:3", 1024, 768}, {"21:9", 2560, 1080}, {"16:10", 1440, 900}};
  for (const char* arena : {"hall", "box", "shafts", "lifts", "maze", "mill"}) {
    // A fresh runtime for each arena, so that the lookups below cannot find anything of the arena
    // before.
    engine::Runtime rt;
    rt.log().SetEchoToStderr(false);
    RegisterLevels(rt);
    rt.LoadSceneNow(LevelSceneName(arena));
    const engine::Camera* camera = rt.FindFirst<engine::Camera>();
    const ArenaInfo* info = rt.FindFirst<ArenaInfo>();
    ASSERT_NE(camera, nullptr) << arena;
    ASSERT_NE(info, nullptr) << arena;
    std::vector<const engine::Image*> plates;
    for (const PlayerControlButton* seat : rt.FindAll<PlayerControlButton>()) plates.push_back(seat->entity().GetComponent<engine::Image>());
    if (engine::Entity* pause = rt.FindByName("PauseButton")) plates.push_back(pause->GetComponent<engine::Image>());
    // Ten seat buttons and the pause button. A missing pause button is skipped above and shows up
    // here.
    ASSERT_EQ(plates.size(), 11u) << arena;
    const engine::Entity* clock = rt.FindByName("MatchClock");
    ASSERT_NE(clock, nullptr);
    const engine::TextLabel* clockText = clock->GetComponent<engine::TextLabel>();
    for (const Window& w : windows) {
      SCOPED_TRACE(std::string(arena) + " " + w.name);
      // The level is loaded once per arena; only the screen and the view made from it change with
      // the window.
      const engine::ScreenView screen(w.w, w.h);
      const engine::WorldView view(*camera, screen);
      for (const auto& room : info->rooms) {
        for (size_t i = 0; i < room.size(); ++i) {
          // Points along each edge of the room, corners included.
          for (float f : {0.0f, 0.25f, 0.5f, 0.75f}) {
            // The modulo closes the outline: with four corners, the edge from corner 3 runs to
            // corner 0. The factor 1 is left out because it is the start of the next edge, so such
            // a room gives 16 points.
            const engine::Vec2 p = view.ToPixels(room[i] + (room[(i + 1) % room.size()] - room[i]) * f);
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, w.w);
            for (const engine::Image* plate : plates) {
              ASSERT_NE(plate, nullptr);
              EXPECT_FALSE(screen.ToPixels(plate->rect).Contains(p)) << plate->entity().name << " over " << p.x << "," << p.y;
            }
            // The clock's line of text, at least as tall as its floor.
            const engine::Vec2 at = screen.ToPixels(clock->transform().Position().xy(), clockText->anchor);
            // The text is as tall as the larger of two sizes. For example, a font size of 40 at
            // scale 0.5 gives 20 pixels, a floor of 0.05 in a window 720 high gives 36, so half
            // the height is 18.
            const float half = std::max(clockText->fontSize * screen.Scale(), clockText->minHeightFraction * w.h) / 2;
            EXPECT_GT(p.y, at.y + half) << "under the clock";
          }
        }
      }
    }
  }
}

TEST(Level, EachHumanSeatShowsItsButtonWithItsLabelAndKeyAndAPadShowsInstead) {
  Level level;
  ASSERT_TRUE(level.rt.StepUntil([&] { return InitialSpawnFinished(level.rt); }, 5.0f, kFrameSeconds));
  EXPECT_EQ(level.rt.seats().HumanSeats(), 3);
  int seatButtons = 0;
  for (PlayerControlButton* button : level.rt.FindAll<PlayerControlButton>()) {
    ++seatButtons;
    const int seat = button->controlID;
    EXPECT_EQ(button->entity().GetComponent<engine::SeatButton>()->seat, seat);
    // The fixture's humans sit on seats 0 to 2 and bots on the rest. Seats count from 0 but their
    // labels from 1, so seat 0 prints P1.
    const bool human = seat < 3;
    EXPECT_EQ(button->entity().GetComponent<engine::Image>()->IsEnabled(), human) << seat;
    std::vector<engine::TextLabel*> labels = button->entity().GetComponentsInChildren<engine::TextLabel>(false);
    if (!human) {
      EXPECT_TRUE(labels.empty()) << "a bot seat prints nothing: " << seat;
      continue;
    }
    // The order matters to the two checks below: the player's label comes first, the key's second.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "P" + std::to_string(seat + 1));
    EXPECT_EQ(labels[1]->text, engine::KeyName(engine::SeatRegistry::DefaultKeys()[static_cast<size_t>(seat)]));
  }
  EXPECT_EQ(seatButtons, 10);

  // The pad goes to seat 0. Its label is read only after a step, in which the button takes up the
  // change.
  level.rt.seats().Connect({engine::DeviceKind::Gamepad, 1});
  level.rt.Step(kFrameSeconds);
  for (PlayerControlButton* button : level.rt.FindAll<PlayerControlButton>()) {
    if (button->controlID != 0) continue;
    EXPECT_EQ(button->entity().GetComponentsInChildren<engine::TextLabel>(false)[1]->text, "Pad");
  }
}

TEST(Level, TheTextOfEveryButtonAndPlateStandsOnIt) {
  Level level;
  level.rt.Step(kFrameSeconds);
  int checked = 0;
  for (const auto& entity : level.rt.Entities()) {
    const engine::Image* plate = entity->IsAlive() ? entity->GetComponent<engine::Image>() : nullptr;
    if (!plate) continue;
    std::vector<engine::TextLabel*> labels;
    plate->entity().GetComponentsInChildren<engine::TextLabel>(labels);
    const engine::ScreenRect& r = plate->rect;
    for (const engine::TextLabel* label : labels) {
      // Labels placed in the world have other coordinates and cannot be compared with a screen
      // rectangle.
      if (!label->screenSpace) continue;
      ++checked;
      const engine::Vec2 at = label->entity().transform().Position().xy();
      // Both positions are offsets from an anchor, so their difference means something only when
      // the anchors are the same.
      EXPECT_EQ(label->anchor, r.anchor) << label->entity().name;
      // The label's own point must lie on the plate: on one 200 wide at x = 50, anywhere from -50
      // to 150. The width of the text is not looked at.
      EXPECT_LE(std::abs(at.x - r.position.x), r.size.x / 2) << label->entity().name << " on " << plate->entity().name;
      EXPECT_LE(std::abs(at.y - r.position.y), r.size.y / 2) << label->entity().name << " on " << plate->entity().name;
    }
  }
  EXPECT_GE(checked, 25);
}

}  // namespace
}  // namespace game::content
