#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "game/content/ArenaComponents.h"
#include "game/match/SpeedBonus.h"

namespace game::content {

// An arena as its file describes it, checked (docs/arenas.md has the
// schema). Positions are world units; the arena's centre is the origin, where
// characters face when they start.

// Limits of a file, so a broken or hostile one cannot ask for unbounded work.
inline constexpr float kArenaCoordinateLimit = 500.0f;  // units from the origin
inline constexpr size_t kMaxArenaFileBytes = 1 << 20;
inline constexpr size_t kMaxRooms = 16;
inline constexpr size_t kMaxRoomPoints = 256;
inline constexpr size_t kMaxParts = 256;          // solids, decorations or markers, each
inline constexpr size_t kMaxPolygonPoints = 64;
inline constexpr size_t kMaxSpawnPoints = 64;
inline constexpr size_t kMaxPickups = 64;
inline constexpr size_t kMaxPortals = 32;
inline constexpr size_t kMaxComponentsPerPart = 8;
// Light backgrounds hide the white bots.
inline constexpr float kMaxBackgroundLuminance = 0.2f;
// A character is 0.8 units wide; a spawn point nearer a wall than this puts
// it inside the wall.
inline constexpr float kSpawnClearanceUnits = 0.5f;
// Depth of the solid behind every wall of a room. A character that crosses a
// wall within one step (falling at up to 50 units per second, 1 unit a step)
// is nearer the wall's face than the slab's back, so it is pushed back in.
// Rooms keep at least this far apart, so no slab reaches into another room.
inline constexpr float kRoomWallDepthUnits = 2.0f;

enum class ArenaShapeKind { None, Box, Circle, Polygon };

struct ArenaShape {
  ArenaShapeKind kind = ArenaShapeKind::None;
  engine::Vec2 boxSize;              // Box: width and height
  float radius = 0.0f;               // Circle
  std::vector<engine::Vec2> points;  // Polygon: corners around the part's position, counter-clockwise
};

// A solid, a decoration or a marker. With a parent, `at` and the rotation
// are in the parent's space and the part moves and turns with it.
struct ArenaPart {
  std::string name;                  // empty unless the file names it
  std::string parent;                // the part it rides on, or empty
  engine::Vec2 at;
  float rotationDegrees = 0.0f;
  ArenaShape shape;                  // None for markers
  engine::Color color;
  int order = 0;                     // drawing order
  std::vector<ArenaComponent> components;
};

struct ArenaPickup {
  std::string name;
  std::string parent;
  engine::Vec2 at;
  SpeedBonus::BonusType kind = SpeedBonus::BonusType::Speed;
  bool optional = false;             // an optional speed crystal
  float bonusSpeedValue = 5.0f;      // units per second
  float time = 5.0f;                 // seconds of boost or shield
  float timeToReadyUp = 3.0f;        // seconds to grow back
  float radius = 0.5f;               // units, of the trigger
  std::vector<ArenaComponent> components;
};

struct ArenaPortal {
  std::string name;
  std::string partner;               // the portal whose position it sends characters to
  std::string parent;
  engine::Vec2 at;
  float radius = 0.6f;               // units, of the trigger
  engine::Color color;
  std::vector<ArenaComponent> components;
};

struct ArenaData {
  std::string name;                  // the file's name without ".json"
  int mapId = 0;
  std::string displayName;
  engine::Color background;
  engine::Color wall;
  engine::Vec2 boundsMin;
  engine::Vec2 boundsMax;
  std::vector<std::vector<engine::Vec2>> rooms;  // clockwise, so the outline keeps characters in
  std::vector<ArenaPart> solids;
  std::vector<ArenaPart> decor;
  std::vector<ArenaPart> markers;
  std::vector<engine::Vec2> spawnPoints;
  std::vector<ArenaPickup> pickups;
  std::vector<ArenaPortal> portals;
};

struct ArenaParseResult {
  std::optional<ArenaData> arena;    // empty when the file was refused
  std::vector<std::string> errors;   // each "<file>: <field path>: <reason>"
};

// Lower-case letters, digits, '-' and '_', 1 to 40 of them: the names of
// arena files (and of their level scenes).
bool IsValidArenaName(std::string_view name);

// Checks the text of an arena file. `fileLabel` starts every error line;
// `arenaName` becomes the arena's name.
ArenaParseResult ParseArena(std::string_view text, const std::string& fileLabel, const std::string& arenaName);

// Reads and checks one file; its name (without ".json") names the arena.
ArenaParseResult ReadArenaFile(const std::filesystem::path& path);

}  // namespace game::content
