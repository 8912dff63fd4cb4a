#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Entity;
class Runtime;
class SpriteRenderer;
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

// How every character runs and falls.
inline constexpr float kCharacterRunSpeed = 5.0f;   // units per second
inline constexpr float kCharacterGravity = 25.0f;   // units per second squared

// Reference screen of the overlay: 1920 by 1080 points, origin bottom left.
inline constexpr float kScreenWidth = 1920.0f;
inline constexpr float kScreenHeight = 1080.0f;

// Ten seat colours that stay apart from each other and from white (bots) on
// the dark arena, and two team colours.
inline constexpr const char* kSeatColors[10] = {"#FF4D4D", "#4DA6FF", "#FFD23F", "#5CE65C", "#FF8C1A",
                                                "#B266FF", "#33E0E0", "#FF66C4", "#A3E635", "#C8A27A"};
inline constexpr const char* kTeamColors[2] = {"#FF6B4A", "#4AC8FF"};

// The collision layer matrix of the game's content.
void SetUpLayers(engine::Runtime& runtime);

// The character and its effect templates.
void RegisterCharacterTemplates(engine::Runtime& runtime);

// What every character template shares: the tagged root on the running
// layer with its body, sprite and animation states, and the children its
// movement needs. All owned by the runtime; valid while the root lives.
struct CharacterParts {
  engine::Entity* root = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  engine::Entity* groundCheck = nullptr;      // at the feet
  engine::Entity* killArea = nullptr;         // the catching trigger at the front, without its component
  engine::Entity* shieldIndicator = nullptr;  // inactive
};
CharacterParts BuildCharacterParts(engine::Runtime& runtime, const char* name);
// A child entity at a local position.
engine::Entity& Child(engine::Runtime& runtime, engine::Entity& parent, const char* name, engine::Vec2 localPosition);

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

// Registers every level scene ("Level_" + arena name), the online levels
// after them, and the templates.
void RegisterLevels(engine::Runtime& runtime);
std::string LevelSceneName(const std::string& arenaName);

// A text label on the screen overlay, at a point of the reference screen.
engine::Entity& OverlayText(engine::Runtime& runtime, const char* name, engine::Vec2 at, float size,
                            const std::string& text);

// The online character templates and the online arena scene.
inline constexpr const char* kOnlinePlayerTemplate = "ZippoloPlayer";
inline constexpr const char* kOnlineBotTemplate = "ZippoloBot";
inline constexpr const char* kNoConnectionTemplate = "NoInternetConnection";
inline constexpr const char* kOnlineArena = "hall";
void RegisterOnlineLevels(engine::Runtime& runtime);
std::string OnlineSceneName(const std::string& arenaName);

}  // namespace game::content
