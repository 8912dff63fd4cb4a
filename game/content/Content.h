#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "game/content/Layers.h"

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

class ArenaCatalog;
struct ArenaData;

// Names of the templates and scenes the game registers.
inline constexpr const char* kPlayerTemplate = "Player";
inline constexpr const char* kSpawnTextTemplate = "PlayerSpawnText";
inline constexpr const char* kPlusScoreTemplate = "PlusScoreText";
inline constexpr const char* kHitParticlesTemplate = "PlayerHitParticles";
inline constexpr const char* kDeathParticlesTemplate = "PlayerDeathParticles";
inline constexpr const char* kMiniPlayerTemplate = "MiniPlayerIcon";
inline constexpr const char* kStainTemplate = "PaintStain";
inline constexpr const char* kBonusCollectTemplate = "BonusCollectParticles";
inline constexpr const char* kBonusReadyTemplate = "BonusReadyParticles";
// The level's camera entity; it carries the screen shaker.
inline constexpr const char* kCameraName = "MainCamera";

// How every character runs and falls.
inline constexpr float kCharacterRunSpeed = 5.0f;  // units per second
inline constexpr float kCharacterGravity = 25.0f;  // units per second squared

// The collision layer matrix of the game's content.
void SetUpLayers(engine::Runtime& runtime);

// The character and its effect templates, the paint stain among them.
void RegisterCharacterTemplates(engine::Runtime& runtime);
// The paint stain template, and the bubbles of a caught character's burst.
void RegisterPaintTemplates(engine::Runtime& runtime);
void AddPaintBubbles(engine::Runtime& runtime, engine::Entity& burst, int count);
// The pickups' effect templates.
void RegisterArenaTemplates(engine::Runtime& runtime);

// What every character template shares: the tagged root on the running
// layer with its body, look and animation states, and the children its
// movement needs. All owned by the runtime; valid while the root lives.
struct CharacterParts {
  engine::Entity* root = nullptr;
  engine::SpriteRenderer* sprite = nullptr;   // the body's picture, to tint
  engine::Entity* groundCheck = nullptr;      // at the feet
  engine::Entity* killArea = nullptr;         // the catching trigger at the front, without its component
  engine::Entity* shieldIndicator = nullptr;  // inactive
};
CharacterParts BuildCharacterParts(engine::Runtime& runtime, const char* name);
// Sets up a character's movement (PlayerMovement or PlayerMovementOnline)
// alike in a local and an online match: run speed, fall, ground, effect
// templates and the parts it moves with.
template <class Movement>
void SetUpCharacterMovement(Movement& movement, const CharacterParts& parts) {
  movement.currentSpeed = kCharacterRunSpeed;
  movement.gravity = kCharacterGravity;
  movement.groundLayerMask = kGroundMask;
  // Surfaces of every shape: follow the ground below, face the centre in the
  // air and round convex corners.
  movement.rotateTowardsGround = true;
  movement.playerHitParticles = kHitParticlesTemplate;
  movement.playerDeathParticles = kDeathParticlesTemplate;
  movement.plusScoreTextTemplate = kPlusScoreTemplate;
  movement.playerSpawnTextTemplate = kSpawnTextTemplate;
  movement.groundCheck = parts.groundCheck;
  movement.myKillArea = parts.killArea;
  movement.shieldIndicatorParticles = parts.shieldIndicator;
}
// A child entity at a local position.
engine::Entity& Child(engine::Runtime& runtime, engine::Entity& parent, const char* name, engine::Vec2 localPosition);

// The factory colours of the ten seats, seat 0 first.
std::vector<engine::Color> SeatColors();

// The registries that live across scenes (settings, colours, statistics).
// Later copies remove themselves, so every scene may carry them.
void BuildRegistries(engine::Runtime& runtime);

// Builds an arena from its checked file: a root carrying its ArenaInfo and
// ArenaPaint, the rooms' outlines, solids, decorations, markers, spawn
// points, pickups, portals and their moving parts. Returns the root.
engine::Entity& BuildArena(engine::Runtime& runtime, const ArenaData& arena);
// Points of the 1920 by 1080 reference screen that the overlay keeps for
// itself at each edge; the camera fits the arena between them.
struct ArenaMargins {
  float topPoints = 0.0f;
  float bottomPoints = 0.0f;
  float leftPoints = 0.0f;
  float rightPoints = 0.0f;
};
// Draws the built arena as a level shows it (its walls and rooms as static
// sprites) and fits the camera on the kCameraName entity (made when
// missing) to its bounds inside the margins.
void DressArena(engine::Runtime& runtime, const ArenaMargins& margins);
// The names of the arenas in the arena folder found, by map id; broken files
// are left out (LoadArenaCatalog says why).
std::vector<std::string> ArenaNames();
// The plain test arena of assets/arenas/box.json: inside 32 by 18 units
// round the origin, a 6 by 3 block in the middle (corners bevelled by 0.5),
// two spawn points, nothing else.
engine::Entity& BuildTestArena(engine::Runtime& runtime);

// The results panel's catch icon.
void RegisterResultsTemplates(engine::Runtime& runtime);
// The level's results panel, closed, opened by the match controller 1.5 s
// after the end of the match; it offers to play the arena again, to go to
// the menu or to quit.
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
// The catalog's arenas, by map id.
std::vector<MenuArena> MenuArenas(const ArenaCatalog& arenas);
// The preference keys of everything in the menu that a watched video
// unlocks (arenas and colours); 1 under a key means unlocked.
std::vector<std::string> MenuUnlockKeys();

// Registers the menu and the splash scenes, the menu first: the first scene
// of the build is the one a game that leaves online play goes back to. The
// menu offers the catalog's arenas. The catalog stays alive with the
// runtime's scene list.
void RegisterMenuScenes(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas);
// Registers every scene of the game, levels and menu, with the arenas of the
// arena folder found (errors go to the log).
void RegisterScenes(engine::Runtime& runtime);
// A preview figure of the menu for a seat: the character standing, with its
// team glow; `at` in world units, `scale` times a character's size.
engine::Entity& BuildMenuFigure(engine::Runtime& runtime, int seat, engine::Vec2 at, float scale);
// When a figure's entrance puts it on its place, in seconds from its start.
float MenuFigureLandsSeconds(int seat);

// Registers a level scene ("Level_" + arena name) for every arena of the
// catalog, the online levels after them, and the templates. Each level reads its arena file again when it
// changed since (see ArenaCatalog::Refresh). The catalog stays alive with
// the runtime's scene list.
void RegisterLevels(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas);
// The same with the arenas of the arena folder found (errors go to the log).
void RegisterLevels(engine::Runtime& runtime);
std::string LevelSceneName(const std::string& arenaName);
// Plays the current level again from the start at the end of this frame
// (the restart key); an arena file edited meanwhile is read again.
void RestartMatch(engine::Runtime& runtime);

// The online character templates and the online arena scene.
inline constexpr const char* kOnlinePlayerTemplate = "ZippoloPlayer";
inline constexpr const char* kOnlineBotTemplate = "ZippoloBot";
inline constexpr const char* kNoConnectionTemplate = "NoInternetConnection";
inline constexpr const char* kOnlineArena = "hall";
void RegisterOnlineLevels(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas);
std::string OnlineSceneName(const std::string& arenaName);

}  // namespace game::content
