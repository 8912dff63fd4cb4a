/*
 * Turns the text of one JSON arena file into a checked ArenaData or a list of error lines.
 * ReadArenaFile loads the bytes for ParseArena, which collects the entry names, reads palette,
 * bounds and rooms, then the entries placed in them, and finally compares everything in
 * CheckConsistency. The readers add to one shared FieldErrors and carry on where they can, so an
 * author sees many mistakes in one run, and a single error is enough to withhold the arena. The
 * palette has to be read before the parts, which take their colours from it.
 */
#include "game/content/ArenaFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/Polygon.h"

namespace game::content {

namespace {

using nlohmann::json;
using Names = std::set<std::string, std::less<>>;

constexpr size_t kMaxNameLength = 40;
constexpr float kMaxRotationDegrees = 3600.0f;
constexpr float kMaxPartSizeUnits = 200.0f;
// A square of 0.1 by 0.1 just reaches it.
constexpr float kMinPolygonArea = 0.01f;  // square units
constexpr float kMinBoundsSizeUnits = 4.0f;
constexpr int kMaxMapId = 9999;
constexpr int kMaxOrder = 1000;
// Drawing orders a part gets when its entry gives none: decorations lie
// behind the solids, pickups and portals in front, characters (10) on top.
constexpr int kDecorOrder = -5;
constexpr int kSolidOrder = 0;

const engine::Color kDefaultPortalColor{0.62f, 0.36f, 1.0f, 0.85f};

// Selects what ReadPart asks for: a marker has no shape, colour or order, so such a key on a
// marker is reported as unknown.
enum class PartKind { Solid, Decor, Marker };

// What every reader of one file shares.
struct Context {
  // Refers to the list owned by ParseArena, so the context must not outlive that call.
  FieldErrors& errors;
  ArenaPalette palette;
  Names names;  // every name some entry carries, for references
  // The last fallback for a part's colour; ReadPalette sets it.
  engine::Color wall;
};

// Compares plain ASCII ranges, so the outcome does not depend on the locale as std::isalnum would.
bool IsValidPartName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ' ';
  });
}

// The sRGB decoding curve: a straight piece near black and a power curve above it. A channel of
// 0.5 comes out at about 0.214.
float ChannelToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The weights add up to 1, so black gives 0, white gives 1 and pure green 0.7152. Alpha plays no
// part.
float RelativeLuminance(engine::Color c) {
  return 0.2126f * ChannelToLinear(c.r) + 0.7152f * ChannelToLinear(c.g) + 0.0722f * ChannelToLinear(c.b);
}

// A stream drops trailing zeros: 4.0f prints as "4", where std::to_string would give "4.000000".
std::string Format(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// The part's outline in world units at its start pose, for the spawn checks;
// empty for circles and markers.
std::vector<engine::Vec2> WorldOutline(const ArenaPart& part) {
  std::vector<engine::Vec2> local;
  if (part.shape.kind == ArenaShapeKind::Box) {
    // A box is centred on its position, so its corners lie half a size away on each side.
    const engine::Vec2 h = part.shape.boxSize * 0.5f;
    local = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  } else if (part.shape.kind == ArenaShapeKind::Polygon) {
    local = part.shape.points;
  }
  // Turned about the part's own origin first, then moved; the other order would swing the part
  // round the world origin. The part must already carry its world pose.
  for (engine::Vec2& p : local) p = engine::Rotate(p, part.rotationDegrees) + part.at;
  return local;
}

// How far the point is from the solid's surface; negative inside it.
float SignedClearance(engine::Vec2 point, const ArenaPart& solid) {
  // With radius 2, a point 5 units from the centre is 3 clear, and one at 1 unit gives -1.
  if (solid.shape.kind == ArenaShapeKind::Circle) return engine::Distance(point, solid.at) - solid.shape.radius;
  const std::vector<engine::Vec2> outline = WorldOutline(solid);
  // Infinity lets a part without an outline pass any clearance test.
  if (outline.empty()) return INFINITY;
  const float d = engine::DistanceToOutline(point, outline);
  // The distance to the outline has no sign of its own, so the inside test supplies it.
  return engine::PointInPolygon(point, outline) ? -d : d;
}

// Entries that are not objects or have no string name are passed over without an error; the
// readers that follow judge them properly.
void CollectName(const json& entry, Names& names) {
  if (!entry.is_object()) return;
  auto it = entry.find("name");
  if (it != entry.end() && it->is_string()) names.insert(it->get<std::string>());
}

// Returns nullopt for a missing name as well as a bad one, and callers then store an empty name.
// An unnamed part is allowed unless required is set, but nothing can refer to it.
std::optional<std::string> ReadName(ObjectReader& r, bool required, Names& seen) {
  const auto name = r.Text("name", kMaxNameLength, required);
  if (!name) return std::nullopt;
  if (!IsValidPartName(*name)) {
    r.Errors().Add(r.PathOf("name"), "may hold only letters, digits, spaces, '-' and '_' (\"" + *name + "\")");
    return std::nullopt;
  }
  // insert gives false in second when the name was there already.
  if (!seen.insert(*name).second) {
    r.Errors().Add(r.PathOf("name"), "\"" + *name + "\" names another part already");
    return std::nullopt;
  }
  return name;
}

// A bad entry is left out but its errors remain, and the caller sees them in the error count and
// drops the whole part.
std::vector<ArenaComponent> ReadComponents(ObjectReader& r, Context& ctx) {
  std::vector<ArenaComponent> out;
  const json* list = r.Raw("components");
  if (!list) return out;
  const std::string path = r.PathOf("components");
  if (!list->is_array() || list->size() > kMaxComponentsPerPart) {
    ctx.errors.Add(path, "must be a list of up to " + std::to_string(kMaxComponentsPerPart) + " components");
    return out;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    if (auto c = ReadArenaComponent((*list)[i], IndexPath(path, i), ctx.names, ctx.palette, ctx.errors)) {
      out.push_back(std::move(*c));
    }
  }
  return out;
}

// nullopt covers a missing key and a bad colour alike. The caller fills in a fallback in both
// cases, but the error from a bad colour still fails the entry.
std::optional<engine::Color> ReadColor(ObjectReader& r, std::string_view key, Context& ctx) {
  const json* value = r.Raw(key);
  if (!value) return std::nullopt;
  return ReadArenaColor(*value, r.PathOf(key), ctx.palette, ctx.errors);
}

// Exactly one shape key must be present. A box with a bevel leaves as a polygon, so later code
// needs no third case for it. ReadPart goes by the error count, not by the result.
bool ReadShape(ObjectReader& r, ArenaShape& shape, Context& ctx) {
  const char* const keys[] = {"box", "circle", "polygon"};
  int present = 0;
  for (const char* key : keys) present += r.Has(key) ? 1 : 0;
  if (present != 1) {
    ctx.errors.Add(r.Path(), present == 0 ? "needs a shape: \"box\", \"circle\" or \"polygon\""
                                          : "has more than one shape; give one of \"box\", \"circle\", \"polygon\"");
    for (const char* key : keys) r.Raw(key);  // no unknown-key line on top
    return false;
  }
  if (const json* box = r.Raw("box")) {
    const auto size = ReadPoint(*box, r.PathOf("box"), kMaxPartSizeUnits, ctx.errors);
    if (!size) return false;
    if (size->x <= 0.0f || size->y <= 0.0f) {
      ctx.errors.Add(r.PathOf("box"), "width and height must be above 0");
      return false;
    }
    shape.kind = ArenaShapeKind::Box;
    shape.boxSize = *size;
    // A bevel cuts the corners at 45 degrees: characters round two gentle
    // corners instead of one sharp one.
    const float maxBevel = 0.45f * std::min(size->x, size->y);
    // The limit of 0.45 times the shorter side keeps some straight edge between two cuts. A 2 by 4
    // box allows 0.9, which leaves 2 - 2 * 0.9 = 0.2.
    if (r.Has("bevel")) {
      const auto bevel = r.Number("bevel", 0.0f, maxBevel, true);
      if (!bevel) return false;
      // A bevel of 0 stays a plain box; as a polygon each corner would appear twice.
      if (*bevel > 0.0f) {
        const engine::Vec2 h = *size * 0.5f;
        const float b = *bevel;
        shape.kind = ArenaShapeKind::Polygon;
        // Two corners for each side, counter-clockwise from the bottom left. A 4 by 2 box with
        // bevel 0.5 starts with (-1.5, -1) and (1.5, -1).
        shape.points = {{-h.x + b, -h.y}, {h.x - b, -h.y}, {h.x, -h.y + b}, {h.x, h.y - b},
                        {h.x - b, h.y},   {-h.x + b, h.y}, {-h.x, h.y - b}, {-h.x, -h.y + b}};
      }
    }
    return true;
  }
  if (r.Has("circle")) {
    const auto radius = r.Number("circle", 0.0f, kMaxPartSizeUnits, true);
    if (!radius) return false;
    // The range above begins at 0, so zero itself is turned away here.
    if (*radius <= 0.0f) {
      ctx.errors.Add(r.PathOf("circle"), "the radius must be above 0");
      return false;
    }
    shape.kind = ArenaShapeKind::Circle;
    shape.radius = *radius;
    return true;
  }
  // The count was 1 and neither of the other keys matched, so the polygon is there and the pointer
  // needs no test.
  const json* polygon = r.Raw("polygon");
  auto points = ReadPoints(*polygon, r.PathOf("polygon"), kMaxPartSizeUnits, 3, kMaxPolygonPoints, ctx.errors);
  if (!points) return false;
  if (!engine::IsSimplePolygon(*points)) {
    ctx.errors.Add(r.PathOf("polygon"), "must be a simple outline: no edge may cross or touch another, no corner repeat");
    return false;
  }
  // The area is signed by winding, hence the absolute value. The outline was tested first, because
  // the area of one that crosses itself can cancel out.
  if (std::abs(engine::SignedArea(*points)) < kMinPolygonArea) {
    ctx.errors.Add(r.PathOf("polygon"), "encloses no area");
    return false;
  }
  // A negative area means clockwise. Reversing gives every part the same counter-clockwise winding
  // as the bevelled box; rooms get the opposite one.
  if (engine::SignedArea(*points) < 0.0f) std::reverse(points->begin(), points->end());
  shape.kind = ArenaShapeKind::Polygon;
  shape.points = std::move(*points);
  return true;
}

// Goes through every field even when one fails, with value_or filling the gap for the moment. The
// error count taken at the start decides at the end whether the part is kept.
std::optional<ArenaPart> ReadPart(const json& value, const std::string& path, PartKind kind, Context& ctx,
                                  Names& seen) {
  ObjectReader r(value, path, ctx.errors);
  if (!r.IsObject()) return std::nullopt;
  const size_t before = ctx.errors.Count();
  ArenaPart part;
  part.name = ReadName(r, false, seen).value_or("");
  part.parent = r.Text("parent", kMaxNameLength).value_or("");
  // Without "at" the part sits on its parent's origin, or on the world's when it has no parent.
  part.at = r.Point("at", kArenaCoordinateLimit).value_or(engine::Vec2{});
  part.rotationDegrees = r.Number("rotation", 0.0f, -kMaxRotationDegrees, kMaxRotationDegrees);
  if (kind != PartKind::Marker) {
    ReadShape(r, part.shape, ctx);
    const char* fallbackName = kind == PartKind::Solid ? "solid" : "decor";
    const auto fallback = ctx.palette.find(fallbackName);
    // The colour falls back in steps: the part's own "color", then the palette's "solid" or
    // "decor", then the wall colour.
    part.color = ReadColor(r, "color", ctx).value_or(fallback != ctx.palette.end() ? fallback->second : ctx.wall);
    part.order = r.Integer("order", -kMaxOrder, kMaxOrder).value_or(kind == PartKind::Solid ? kSolidOrder : kDecorOrder);
  }
  part.components = ReadComponents(r, ctx);
  // Has to follow the last read, since a key nobody has asked for by now counts as unknown.
  r.RejectUnknownKeys();
  if (ctx.errors.Count() != before) return std::nullopt;
  return part;
}

// Unlike a part, a pickup must give its position and kind. The numbers are passed their current
// values as fallbacks, so what the file omits keeps the ArenaPickup default.
std::optional<ArenaPickup> ReadPickup(const json& value, const std::string& path, Context& ctx, Names& seen) {
  ObjectReader r(value, path, ctx.errors);
  if (!r.IsObject()) return std::nullopt;
  const size_t before = ctx.errors.Count();
  ArenaPickup pickup;
  pickup.name = ReadName(r, false, seen).value_or("");
  pickup.parent = r.Text("parent", kMaxNameLength).value_or("");
  pickup.at = r.Point("at", kArenaCoordinateLimit, true).value_or(engine::Vec2{});
  if (const auto kind = r.Text("kind", kMaxNameLength, true)) {
    if (*kind == "speed") {
      pickup.kind = SpeedBonus::BonusType::Speed;
    } else if (*kind == "shield") {
      pickup.kind = SpeedBonus::BonusType::Shield;
    } else if (*kind == "life") {
      pickup.kind = SpeedBonus::BonusType::Life;
    } else {
      ctx.errors.Add(r.PathOf("kind"), "must be \"speed\", \"shield\" or \"life\" (got \"" + *kind + "\")");
    }
  }
  pickup.optional = r.Flag("optional", false);
  // After an unknown kind this tests the default kind, which does not matter because the entry
  // fails anyway.
  if (pickup.optional && pickup.kind != SpeedBonus::BonusType::Speed) {
    ctx.errors.Add(r.PathOf("optional"), "only speed crystals can be optional");
  }
  pickup.bonusSpeedValue = r.Number("bonusSpeedValue", pickup.bonusSpeedValue, 0.0f, 20.0f);
  pickup.time = r.Number("time", pickup.time, 0.1f, 60.0f);
  pickup.timeToReadyUp = r.Number("timeToReadyUp", pickup.timeToReadyUp, 0.1f, 120.0f);
  pickup.radius = r.Number("radius", pickup.radius, 0.1f, 3.0f);
  pickup.components = ReadComponents(r, ctx);
  r.RejectUnknownKeys();
  if (ctx.errors.Count() != before) return std::nullopt;
  return pickup;
}

std::optional<ArenaPortal> ReadPortal(const json& value, const std::string& path, Context& ctx, Names& seen) {
  ObjectReader r(value, path, ctx.errors);
  if (!r.IsObject()) return std::nullopt;
  const size_t before = ctx.errors.Count();
  ArenaPortal portal;
  // A portal needs a name, as its partner finds it by that. Whether the partner exists can be told
  // only when all portals are read, in CheckConsistency.
  portal.name = ReadName(r, true, seen).value_or("");
  portal.partner = r.Text("partner", kMaxNameLength, true).value_or("");
  portal.parent = r.Text("parent", kMaxNameLength).value_or("");
  portal.at = r.Point("at", kArenaCoordinateLimit, true).value_or(engine::Vec2{});
  portal.radius = r.Number("radius", portal.radius, 0.2f, 3.0f);
  const auto fallback = ctx.palette.find("portal");
  portal.color = ReadColor(r, "color", ctx).value_or(fallback != ctx.palette.end() ? fallback->second : kDefaultPortalColor);
  portal.components = ReadComponents(r, ctx);
  r.RejectUnknownKeys();
  if (ctx.errors.Count() != before) return std::nullopt;
  return portal;
}

// Hands each element to readOne with a path such as "solids[2]" and keeps those that succeed. A
// missing list is no error and gives an empty result.
template <class T, class ReadOne>
std::vector<T> ReadList(ObjectReader& root, std::string_view key, size_t maxCount, ReadOne readOne) {
  std::vector<T> out;
  const json* list = root.Raw(key);
  if (!list) return out;
  const std::string path = root.PathOf(key);
  if (!list->is_array()) {
    root.Errors().Add(path, "must be a list, not " + TypeName(*list));
    return out;
  }
  // A list that is too long is refused as a whole before any entry is read, not cut to the limit.
  if (list->size() > maxCount) {
    root.Errors().Add(path, "may hold at most " + std::to_string(maxCount) + " entries (got " +
                                std::to_string(list->size()) + ")");
    return out;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    if (auto item = readOne((*list)[i], IndexPath(path, i))) out.push_back(std::move(*item));
  }
  return out;
}

// Fills the shared palette and also copies the two colours the arena itself needs, "background"
// and "wall".
void ReadPalette(ObjectReader& root, ArenaData& arena, Context& ctx) {
  const json* colors = root.Raw("colors", true);
  if (!colors) return;
  ObjectReader r(*colors, root.PathOf("colors"), ctx.errors);
  if (!r.IsObject()) return;
  // Plain colours first, so entries cannot refer to each other.
  const ArenaPalette none;
  for (auto it = colors->begin(); it != colors->end(); ++it) {
    r.Raw(it.key());
    if (!IsValidPartName(it.key())) {
      ctx.errors.Add(r.PathOf(it.key()), "colour names may hold only letters, digits, spaces, '-' and '_'");
      continue;
    }
    if (auto c = ReadArenaColor(it.value(), r.PathOf(it.key()), none, ctx.errors)) ctx.palette[it.key()] = *c;
  }
  for (const char* required : {"background", "wall"}) {
    // Looks in the JSON, not in the palette: a colour that is present but malformed has its own
    // error and should not be called missing as well.
    if (!colors->contains(required)) ctx.errors.Add(r.PathOf(required), "is missing");
  }
  if (auto it = ctx.palette.find("background"); it != ctx.palette.end()) {
    arena.background = it->second;
    const float luminance = RelativeLuminance(arena.background);
    if (luminance > kMaxBackgroundLuminance) {
      ctx.errors.Add(r.PathOf("background"), "is too light for the white bots (luminance " + Format(luminance) +
                                                 ", at most " + Format(kMaxBackgroundLuminance) + ")");
    }
  }
  if (auto it = ctx.palette.find("wall"); it != ctx.palette.end()) arena.wall = it->second;
  // Without a usable "wall" this passes on the value arena.wall already had, so parts still get a
  // fallback while reading goes on.
  ctx.wall = arena.wall;
}

// The arena's bounds are written only after both corners passed, so a failure leaves them as they
// were.
void ReadBounds(ObjectReader& root, ArenaData& arena, FieldErrors& errors) {
  const json* bounds = root.Raw("bounds", true);
  if (!bounds) return;
  ObjectReader r(*bounds, root.PathOf("bounds"), errors);
  if (!r.IsObject()) return;
  const auto low = r.Point("min", kArenaCoordinateLimit, true);
  const auto high = r.Point("max", kArenaCoordinateLimit, true);
  r.RejectUnknownKeys();
  if (!low || !high) return;
  // Width and height are tested separately: min [-2, 0] with max [1, 10] is high enough but only 3
  // wide, below 4. Swapped corners give a negative size and fail here too.
  if (high->x - low->x < kMinBoundsSizeUnits || high->y - low->y < kMinBoundsSizeUnits) {
    errors.Add(r.Path(), "max must lie at least " + Format(kMinBoundsSizeUnits) + " units right of and above min");
    return;
  }
  arena.boundsMin = *low;
  arena.boundsMax = *high;
}

void ReadRooms(ObjectReader& root, ArenaData& arena, FieldErrors& errors) {
  const json* rooms = root.Raw("rooms", true);
  if (!rooms) return;
  const std::string path = root.PathOf("rooms");
  if (!rooms->is_array() || rooms->empty() || rooms->size() > kMaxRooms) {
    errors.Add(path, "must be a list of 1 to " + std::to_string(kMaxRooms) + " outlines");
    return;
  }
  for (size_t i = 0; i < rooms->size(); ++i) {
    const std::string roomPath = IndexPath(path, i);
    auto points = ReadPoints((*rooms)[i], roomPath, kArenaCoordinateLimit, 3, kMaxRoomPoints, errors);
    // A bad room is left out and the others are still checked.
    if (!points) continue;
    if (!engine::IsSimplePolygon(*points) || std::abs(engine::SignedArea(*points)) < kMinPolygonArea) {
      errors.Add(roomPath, "must be a simple outline: no edge may cross or touch another, no corner repeat");
      continue;
    }
    // Clockwise: the chain then keeps characters inside.
    if (engine::SignedArea(*points) > 0.0f) std::reverse(points->begin(), points->end());
    arena.rooms.push_back(std::move(*points));
  }
}

// Points on the edge count as inside, so a room may run right along the bounds.
bool InsideBounds(engine::Vec2 p, const ArenaData& arena) {
  return p.x >= arena.boundsMin.x && p.x <= arena.boundsMax.x && p.y >= arena.boundsMin.y && p.y <= arena.boundsMax.y;
}

// Returns the first room that contains the point, or -1. Rooms of a valid arena do not overlap, so
// the order does not matter.
int RoomOf(engine::Vec2 p, const ArenaData& arena) {
  for (size_t i = 0; i < arena.rooms.size(); ++i) {
    if (engine::PointInPolygon(p, arena.rooms[i])) return static_cast<int>(i);
  }
  return -1;
}

// Where two outlines do not cross, their smallest gap has a corner at one end, so corners against
// edges are enough. Both directions are needed: a spike of b may point at the middle of an edge of
// a, far from the corners of a.
float RoomDistance(const std::vector<engine::Vec2>& a, const std::vector<engine::Vec2>& b) {
  float best = INFINITY;
  for (engine::Vec2 p : a) best = std::min(best, engine::DistanceToOutline(p, b));
  for (engine::Vec2 p : b) best = std::min(best, engine::DistanceToOutline(p, a));
  return best;
}

// Compares each edge with each edge; the modulo joins the last corner to the first.
bool RoomsOverlap(const std::vector<engine::Vec2>& a, const std::vector<engine::Vec2>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      if (engine::SegmentsIntersect(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return true;
    }
  }
  // With no edges crossing, one room can still lie wholly inside the other. Then all its corners
  // do, so testing one is enough.
  return engine::PointInPolygon(a.front(), b) || engine::PointInPolygon(b.front(), a);
}

struct Pose {
  engine::Vec2 at;
  float rotationDegrees = 0.0f;
};

// Where the parts are when the arena starts, their parents taken into
// account. Reports parents that name nothing and parents that go round in a
// circle; entries with such a parent get no pose.
class StartPoses {
 public:
  // Flattens the five lists into entries_, indexes the names, marks missing parents and then looks
  // for loops. All names must be indexed before any parent is looked up, as a parent may stand in
  // a later list.
  StartPoses(const ArenaData& arena, FieldErrors& errors) {
    auto add = [&](const std::string& name, const std::string& parent, engine::Vec2 at, float rotation,
                   const std::string& path) {
      entries_.push_back({name, parent, at, rotation, path});
    };
    for (size_t i = 0; i < arena.solids.size(); ++i) {
      const ArenaPart& p = arena.solids[i];
      add(p.name, p.parent, p.at, p.rotationDegrees, IndexPath("solids", i));
    }
    for (size_t i = 0; i < arena.decor.size(); ++i) {
      const ArenaPart& p = arena.decor[i];
      add(p.name, p.parent, p.at, p.rotationDegrees, IndexPath("decor", i));
    }
    for (size_t i = 0; i < arena.markers.size(); ++i) {
      const ArenaPart& p = arena.markers[i];
      add(p.name, p.parent, p.at, p.rotationDegrees, IndexPath("markers", i));
    }
    for (size_t i = 0; i < arena.pickups.size(); ++i) {
      const ArenaPickup& p = arena.pickups[i];
      // Pickups and portals have no rotation of their own, but a parent's rotation still turns
      // their offset.
      add(p.name, p.parent, p.at, 0.0f, IndexPath("pickups", i));
    }
    for (size_t i = 0; i < arena.portals.size(); ++i) {
      const ArenaPortal& p = arena.portals[i];
      add(p.name, p.parent, p.at, 0.0f, IndexPath("portals", i));
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
      // Unnamed entries stay out of the index, since nothing can name them as a parent.
      if (!entries_[i].name.empty()) byName_[entries_[i].name] = i;
    }
    for (Entry& e : entries_) {
      if (e.parent.empty()) continue;
      if (!byName_.contains(e.parent)) {
        errors.Add(e.path + ".parent", "names no part of this arena (\"" + e.parent + "\")");
        e.broken = true;
      }
    }
    for (Entry& e : entries_) {
      // A chain longer than the number of entries must come round again.
      const Entry* walk = &e;
      // Among 3 entries a proper chain has at most 2 steps, while a loop goes on until the count
      // is 4 and the walk stops. An entry that merely hangs below a loop is marked too.
      size_t steps = 0;
      while (walk && !walk->parent.empty() && steps <= entries_.size()) {
        auto it = byName_.find(walk->parent);
        // A parent that does not exist ends the walk here; the loop above has reported it.
        walk = it == byName_.end() ? nullptr : &entries_[it->second];
        ++steps;
      }
      if (steps > entries_.size()) {
        errors.Add(e.path + ".parent", "the parents go round in a circle");
        e.broken = true;
      }
    }
  }

  // The start pose of the entry at `path` ("solids[2]"), or nothing.
  std::optional<Pose> Of(const std::string& path) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].path == path) return Resolve(i, 0);
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    std::string name;
    std::string parent;
    engine::Vec2 at;
    float rotationDegrees = 0.0f;
    std::string path;
    // Set when the parents cannot be followed. Resolve then gives no pose to this entry or to
    // anything attached below it.
    bool broken = false;
  };
  // Climbs to the entry without a parent and combines the poses on the way back. The depth limit
  // ends the recursion even if a loop were not marked.
  std::optional<Pose> Resolve(size_t index, size_t depth) const {
    const Entry& e = entries_[index];
    if (e.broken || depth > entries_.size()) return std::nullopt;
    if (e.parent.empty()) return Pose{e.at, e.rotationDegrees};
    auto it = byName_.find(e.parent);
    if (it == byName_.end()) return std::nullopt;
    const auto parent = Resolve(it->second, depth + 1);
    if (!parent) return std::nullopt;
    // The offset is turned by the parent before it is added. A parent at (10, 0) turned by 180
    // degrees puts a child with offset (2, 0) at (8, 0).
    return Pose{parent->at + engine::Rotate(e.at, parent->rotationDegrees), parent->rotationDegrees + e.rotationDegrees};
  }

  std::vector<Entry> entries_;
  std::map<std::string, size_t, std::less<>> byName_;
};

// What single fields cannot show: rooms inside the bounds and apart from
// each other, parents that exist, spawn points, pickups and portals inside
// rooms and clear of the solids, portals with partners.
void CheckConsistency(const ArenaData& arena, FieldErrors& errors) {
  // Building the poses also reports bad parents, so it comes before the early return for an arena
  // without rooms.
  const StartPoses poses(arena, errors);
  // Without usable bounds the rooms are not compared with them, which spares the author follow-up
  // errors.
  const bool haveBounds = arena.boundsMax.x > arena.boundsMin.x;
  for (size_t i = 0; i < arena.rooms.size(); ++i) {
    if (haveBounds) {
      for (engine::Vec2 p : arena.rooms[i]) {
        if (!InsideBounds(p, arena)) {
          errors.Add(IndexPath("rooms", i), "reaches outside the bounds at (" + Format(p.x) + ", " + Format(p.y) + ")");
          // One point outside is enough; further ones would repeat the message for the same room.
          break;
        }
      }
    }
    // Starting above i visits each pair once and puts the error on the later room.
    for (size_t j = i + 1; j < arena.rooms.size(); ++j) {
      // Overlap is tested first because RoomDistance measures between outlines only: a small room
      // deep inside a large one would seem far enough away.
      if (RoomsOverlap(arena.rooms[i], arena.rooms[j])) {
        errors.Add(IndexPath("rooms", j), "overlaps or touches rooms[" + std::to_string(i) + "]");
      } else if (RoomDistance(arena.rooms[i], arena.rooms[j]) < kRoomWallDepthUnits) {
        errors.Add(IndexPath("rooms", j), "must be at least " + Format(kRoomWallDepthUnits) +
                                              " units from rooms[" + std::to_string(i) + "], for the wall between");
      }
    }
  }
  if (arena.rooms.empty()) return;  // already reported; nothing below can be judged

  for (size_t i = 0; i < arena.spawnPoints.size(); ++i) {
    const engine::Vec2 p = arena.spawnPoints[i];
    const std::string path = IndexPath("spawnPoints", i);
    const int room = RoomOf(p, arena);
    if (room < 0) {
      errors.Add(path, "lies outside every room");
      continue;
    }
    if (engine::DistanceToOutline(p, arena.rooms[static_cast<size_t>(room)]) < kSpawnClearanceUnits) {
      errors.Add(path, "is closer than " + Format(kSpawnClearanceUnits) + " units to a wall");
      continue;
    }
    for (size_t s = 0; s < arena.solids.size(); ++s) {
      const auto pose = poses.Of(IndexPath("solids", s));
      // A solid without a pose has a parent problem that StartPoses has reported.
      if (!pose) continue;
      // SignedClearance expects world values, so a copy gets the resolved pose while the arena
      // keeps the values relative to the parent.
      ArenaPart placed = arena.solids[s];
      placed.at = pose->at;
      placed.rotationDegrees = pose->rotationDegrees;
      const float clearance = SignedClearance(p, placed);
      if (clearance < kSpawnClearanceUnits) {
        errors.Add(path, std::string(clearance < 0.0f ? "lies inside" : "is closer than " + Format(kSpawnClearanceUnits) +
                                                                           " units to") +
                             " solids[" + std::to_string(s) + "]");
        // The first solid in the way is enough for this spawn point.
        break;
      }
    }
  }
  for (size_t i = 0; i < arena.pickups.size(); ++i) {
    const auto pose = poses.Of(IndexPath("pickups", i));
    // Judged where the parents put it at the start, not by its raw "at", which may be relative to
    // another part.
    if (pose && RoomOf(pose->at, arena) < 0) errors.Add(IndexPath("pickups", i) + ".at", "lies outside every room");
  }
  for (size_t i = 0; i < arena.portals.size(); ++i) {
    const ArenaPortal& portal = arena.portals[i];
    const std::string path = IndexPath("portals", i);
    const auto pose = poses.Of(path);
    if (pose && RoomOf(pose->at, arena) < 0) errors.Add(path + ".at", "lies outside every room");
    if (portal.partner == portal.name) {
      errors.Add(path + ".partner", "a portal cannot be its own partner");
      // The search below would find the portal itself and accept it.
      continue;
    }
    // Only the partner's existence is tested; it need not name this portal in return.
    const bool found = std::any_of(arena.portals.begin(), arena.portals.end(),
                                   [&](const ArenaPortal& other) { return other.name == portal.partner; });
    if (!found) errors.Add(path + ".partner", "names no portal of this arena (\"" + portal.partner + "\")");
  }
}

std::string LineAndColumn(std::string_view text, size_t byte) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Stricter than a part name: no capitals and no spaces, because this name is also the file's name
// without ".json".
bool IsValidArenaName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

// The arena's name comes from the caller, not from the JSON. fileLabel appears only in front of
// error lines.
ArenaParseResult ParseArena(std::string_view text, const std::string& fileLabel, const std::string& arenaName) {
  ArenaParseResult result;
  FieldErrors errors;
  // Each way out of the parser ends here, which keeps one rule: either the error list is empty and
  // the arena is handed over, or the arena is dropped and every line gets the file's label.
  auto finish = [&](std::optional<ArenaData> arena) {
    if (errors.Empty()) {
      result.arena = std::move(arena);
    } else {
      for (const std::string& line : errors.Lines()) result.errors.push_back(fileLabel + ": " + line);
    }
    return result;
  };
  if (!IsValidArenaName(arenaName)) {
    errors.Add("", "the file name must be 1 to 40 lower-case letters, digits, '-' or '_', then \".json\"");
    return finish(std::nullopt);
  }
  // Tested before parsing, so an oversized text costs no parsing. ReadArenaFile has the same test
  // to avoid loading such a file; this one covers callers that bring their own text.
  if (text.size() > kMaxArenaFileBytes) {
    errors.Add("", "is larger than " + std::to_string(kMaxArenaFileBytes) + " bytes");
    return finish(std::nullopt);
  }
  json document;
  try {
    // parse_error derives from json::exception and must be caught first, or its byte position
    // would be lost.
    document = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text reads "[json.exception.parse_error.101] parse error at
    // line 3, column 5: reason"; the position is given in our own words.
    const size_t column = what.find("column");
    if (const size_t colon = what.find(": ", column == std::string::npos ? 0 : column); colon != std::string::npos) {
      what = what.substr(colon + 2);
    }
    errors.Add("", "not JSON (" + LineAndColumn(text, e.byte) + "): " + what);
    return finish(std::nullopt);
  } catch (const json::exception& e) {
    // A number too large for a double, for one; the text carries no position.
    std::string what = e.what();
    // Drops the bracketed exception id in front and keeps the reason.
    if (const size_t bracket = what.find("] "); bracket != std::string::npos) what = what.substr(bracket + 2);
    errors.Add("", "not JSON: " + what);
    return finish(std::nullopt);
  }

  ArenaData arena;
  arena.name = arenaName;
  ObjectReader root(document, "", errors);
  if (!root.IsObject()) return finish(std::nullopt);

  Context ctx{errors, {}, {}, {}};
  // Runs through all five lists before any entry is read, so that a component on the first solid
  // may refer to the last portal.
  for (const char* list : {"solids", "decor", "markers", "pickups", "portals"}) {
    auto it = document.find(list);
    if (it != document.end() && it->is_array()) {
      for (const json& entry : *it) CollectName(entry, ctx.names);
    }
  }

  // The fallback 0 only lets the reading go on; a failed read leaves an error, and the arena is
  // then withheld.
  arena.mapId = root.Integer("mapId", 0, kMaxMapId, true).value_or(0);
  arena.displayName = root.Text("displayName", kMaxNameLength, true).value_or("");
  ReadPalette(root, arena, ctx);
  ReadBounds(root, arena, errors);
  ReadRooms(root, arena, errors);

  // One set for all lists: names must be unique across the whole arena, because StartPoses keeps a
  // single index by name.
  Names seen;
  arena.solids = ReadList<ArenaPart>(root, "solids", kMaxParts, [&](const json& v, const std::string& path) {
    return ReadPart(v, path, PartKind::Solid, ctx, seen);
  });
  arena.decor = ReadList<ArenaPart>(root, "decor", kMaxParts, [&](const json& v, const std::string& path) {
    return ReadPart(v, path, PartKind::Decor, ctx, seen);
  });
  arena.markers = ReadList<ArenaPart>(root, "markers", kMaxParts, [&](const json& v, const std::string& path) {
    return ReadPart(v, path, PartKind::Marker, ctx, seen);
  });
  // At least one spawn point is required.
  if (const json* spawns = root.Raw("spawnPoints", true)) {
    if (auto points = ReadPoints(*spawns, "spawnPoints", kArenaCoordinateLimit, 1, kMaxSpawnPoints, errors)) {
      arena.spawnPoints = std::move(*points);
    }
  }
  arena.pickups = ReadList<ArenaPickup>(root, "pickups", kMaxPickups, [&](const json& v, const std::string& path) {
    return ReadPickup(v, path, ctx, seen);
  });
  arena.portals = ReadList<ArenaPortal>(root, "portals", kMaxPortals, [&](const json& v, const std::string& path) {
    return ReadPortal(v, path, ctx, seen);
  });
  // Every top-level key must have been asked for above this line, so a new key has to be read
  // before it.
  root.RejectUnknownKeys();
  // Runs after earlier errors too, on whatever could be read, which is why it copes with missing
  // rooms and bounds.
  CheckConsistency(arena, errors);
  return finish(std::move(arena));
}

// Problems with the file come back as error lines in the result, in the same form as ParseArena's,
// so callers handle one kind of failure.
ArenaParseResult ReadArenaFile(const std::filesystem::path& path) {
  const std::string label = path.string();
  ArenaParseResult result;
  std::error_code error;
  // The size is asked for first, so a file over the limit is never loaded.
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) {
    result.errors.push_back(label + ": cannot be read (" + error.message() + ")");
    return result;
  }
  if (bytes > kMaxArenaFileBytes) {
    result.errors.push_back(label + ": is larger than " + std::to_string(kMaxArenaFileBytes) + " bytes");
    return result;
  }
  // Binary mode turns newline translation off, so the text has the same bytes as the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.errors.push_back(label + ": cannot be read");
    return result;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The stem becomes the arena's name: "arenas/ring.json" gives "ring".
  return ParseArena(text, label, path.stem().string());
}

}  // namespace game::content
