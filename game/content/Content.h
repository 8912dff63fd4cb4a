#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Entity;
class Runtime;
}  // namespace engine

namespace game {
class DeathManager;
class StatisticsPanel;
}  // namespace game

namespace game::content {

// Names of the templates and scenes the game registers.
inline constexpr const char* kPlayerTemplate = "Player";
inline constexpr const char* kSpawnTextTemplate = "PlayerSpawnText";
inline constexpr const char* kPlusScoreTemplate = "PlusScoreText";
inline constexpr const char* kHitParticlesTemplate = "PlayerHitParticles";
inline constexpr const char* kDeathParticlesTemplate = "PlayerDeathParticles";
inline constexpr const char* kMiniPlayerTemplate = "MiniPlayerIcon";

// The collision layer matrix of the game's content.
void SetUpLayers(engine::Runtime& runtime);

// The character and its effect templates.
void RegisterCharacterTemplates(engine::Runtime& runtime);

// The factory colours of the ten seats, seat 0 first.
std::vector<engine::Color> SeatColors();

// The registries that live across scenes (settings, colours, statistics).
// Later copies remove themselves, so every scene may carry them.
void BuildRegistries(engine::Runtime& runtime);

// A closed box with a block in the middle and two spawn points.
engine::Entity& BuildTestArena(engine::Runtime& runtime);

// The names of the arenas a level can be played in.
std::vector<std::string> ArenaNames();
// Builds the named arena; false when there is none of that name.
bool BuildArena(engine::Runtime& runtime, const std::string& name);

// The results panel's catch icon.
void RegisterResultsTemplates(engine::Runtime& runtime);
// The level's results panel, closed, opened by the match controller 1.5 s
// after the end of the match; it offers to play the arena again or to quit.
StatisticsPanel& BuildResultsPanel(engine::Runtime& runtime, DeathManager& match);

// The scenes the game opens on: a short splash that moves on to the menu.
inline constexpr const char* kSplashScene = "Splash";
inline constexpr const char* kMenuScene = "Menu";

// An arena as the menu offers it: its level scene, its stable map id (the
// key of its stored choice) and the name shown.
struct MenuArena {
  std::string sceneName;
  int mapId = 0;
  std::string displayName;
};
std::vector<MenuArena> MenuArenas();

// Registers the splash and the menu scenes.
void RegisterMenuScenes(engine::Runtime& runtime);
// A preview figure of the menu for a seat: the character standing, with its
// team glow; `at` in world units, `scale` times a character's size.
engine::Entity& BuildMenuFigure(engine::Runtime& runtime, int seat, engine::Vec2 at, float scale);

// Registers every level scene ("Level_" + arena name) and the templates.
void RegisterLevels(engine::Runtime& runtime);
std::string LevelSceneName(const std::string& arenaName);

}  // namespace game::content
