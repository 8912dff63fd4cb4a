#pragma once

#include "engine/Math.h"

// Where the menu's pieces stand, in points of the 1920 by 1080 reference
// screen (origin bottom left), for the menu's builder and for whoever needs
// to find them on the screen (the window test). Unless said otherwise a
// place is anchored to the screen's centre; the title and the sound to the
// top corners, the rows of buttons to the bottom edge.
namespace game::content::menu_layout {

struct Place {
  engine::Vec2 centre;
  engine::Vec2 size;
};

// The figures stand in the world, 60 points a unit, the origin at the
// screen's centre.
inline constexpr float kPointsPerUnit = 60.0f;
inline engine::Vec2 ToWorld(engine::Vec2 points) { return {(points.x - 960.0f) / kPointsPerUnit, (points.y - 540.0f) / kPointsPerUnit}; }

inline constexpr float kFigureScale = 1.9f;  // times a character's size
inline engine::Vec2 FigurePoint(int seat) { return {960.0f + (static_cast<float>(seat) - 4.5f) * 180.0f, 845.0f}; }
inline constexpr float kSeatNameBelowPoints = 100.0f;
inline constexpr float kSeatKeyBelowPoints = 142.0f;

inline constexpr engine::Vec2 kTitle{70.0f, 1010.0f};  // top left; the text starts here
inline constexpr Place kSoundSwitch{{1560.0f, 1005.0f}, {240.0f, 96.0f}};  // top right
inline constexpr Place kVolumeSlider{{1790.0f, 990.0f}, {200.0f, 40.0f}};  // top right
inline constexpr engine::Vec2 kVolumeText{1790.0f, 1040.0f};
// Where phones join: a strip between the title and the sound, over the figures.
inline constexpr engine::Vec2 kPhoneJoinCard{960.0f, 988.0f};  // top

// Three columns of three rows: who plays, how long, and with what.
inline constexpr float kRow1 = 585.0f;
inline constexpr float kRow2 = 435.0f;
inline constexpr float kRow3 = 285.0f;
inline constexpr engine::Vec2 kArrowSize{110.0f, 110.0f};
inline constexpr engine::Vec2 kFewerPlayers{140.0f, kRow1};
inline constexpr engine::Vec2 kPlayersText{315.0f, kRow1};
inline constexpr engine::Vec2 kMorePlayers{490.0f, kRow1};
inline constexpr Place kCountdownToggle{{180.0f, kRow2}, {250.0f, 100.0f}};
inline constexpr Place kLivesToggle{{450.0f, kRow2}, {250.0f, 100.0f}};
inline constexpr Place kTimeSlider{{315.0f, kRow3 - 20.0f}, {440.0f, 40.0f}};
inline constexpr engine::Vec2 kTimeText{315.0f, kRow3 + 32.0f};

inline constexpr Place kBotsToggle{{960.0f, kRow1}, {300.0f, 100.0f}};
inline constexpr Place kBotCountSlider{{960.0f, kRow2 - 20.0f}, {420.0f, 40.0f}};
inline constexpr engine::Vec2 kBotCountText{960.0f, kRow2 + 32.0f};
inline constexpr engine::Vec2 kSeatCheckHint{960.0f, kRow3};

inline constexpr Place kTeamToggle{{1620.0f, kRow1}, {300.0f, 100.0f}};
inline constexpr Place kShieldToggle{{1620.0f, kRow2}, {300.0f, 100.0f}};
inline constexpr Place kCrystalsToggle{{1620.0f, kRow3}, {300.0f, 100.0f}};

// The bottom row.
inline constexpr float kBottomRow = 110.0f;
inline constexpr engine::Vec2 kWideButtonSize{320.0f, 120.0f};
inline constexpr engine::Vec2 kColoursButton{200.0f, kBottomRow};
inline constexpr engine::Vec2 kArenasButton{545.0f, kBottomRow};
inline constexpr Place kPlayButton{{960.0f, kBottomRow + 15.0f}, {420.0f, 150.0f}};
inline constexpr engine::Vec2 kOnlineButton{1375.0f, kBottomRow};
inline constexpr engine::Vec2 kQuitButton{1720.0f, kBottomRow};

// The screens over the setup.
inline constexpr engine::Vec2 kScreenTitle{960.0f, 1010.0f};     // top
inline constexpr engine::Vec2 kScreenSubtitle{960.0f, 920.0f};   // top
inline constexpr engine::Vec2 kScreenBack{960.0f, kBottomRow};  // bottom

inline constexpr engine::Vec2 kSeatStepper{480.0f, 850.0f};
inline constexpr float kStepperArrowPoints = 250.0f;
inline constexpr engine::Vec2 kPicture{450.0f, 530.0f};
inline constexpr Place kSquare{{1130.0f, 600.0f}, {440.0f, 440.0f}};
inline constexpr Place kHueBar{{1130.0f, 320.0f}, {440.0f, 72.0f}};
inline constexpr float kSwatchPoints = 92.0f;
inline engine::Vec2 SwatchPoint(int index) {
  return {1480.0f + static_cast<float>(index % 2) * 112.0f, 790.0f - static_cast<float>(index / 2) * 112.0f};
}
// The colours a watched video unlocks, in a column of their own.
inline engine::Vec2 LockedSwatchPoint(int index) { return {1704.0f, 790.0f - static_cast<float>(index) * 112.0f}; }
// Under the hue strip, above the bottom row.
inline constexpr Place kUnlockColours{{1300.0f, 226.0f}, {900.0f, 72.0f}};
inline constexpr engine::Vec2 kResetColours{430.0f, kBottomRow};   // bottom
inline constexpr engine::Vec2 kCancelColours{1060.0f, kBottomRow};  // bottom
inline constexpr engine::Vec2 kApplyColours{1560.0f, kBottomRow};   // bottom

// Arena cards three to a row, from the top down.
inline Place ArenaCard(int index, int /*count*/) {
  return {{430.0f + static_cast<float>(index % 3) * 530.0f, 740.0f - static_cast<float>(index / 3) * 200.0f}, {480.0f, 160.0f}};
}
inline constexpr engine::Vec2 kArenaHint{960.0f, 250.0f};
inline constexpr Place kUnlockArenas{{960.0f, 390.0f}, {900.0f, 100.0f}};
inline engine::Vec2 ArenaLockPoint(const Place& card) { return card.centre + engine::Vec2{-card.size.x / 2.0f + 56.0f, 0.0f}; }

// The services' button, between the phones' join card and the sound.
inline constexpr Place kMoreButton{{1365.0f, 1005.0f}, {130.0f, 84.0f}};  // top

inline constexpr engine::Vec2 kQuestionTitle{960.0f, 640.0f};
inline constexpr engine::Vec2 kConfirmQuit{760.0f, 440.0f};
inline constexpr engine::Vec2 kStay{1160.0f, 440.0f};

}  // namespace game::content::menu_layout
