/*
 * Checks the behaviours an arena file lists and later adds them to entities, both steps driven by
 * one table of rules. ReadArenaComponent finds the rule for the entry's type, reads each field by
 * its kind and range, refuses unknown keys and runs the rule's cross-check. The outcome is an
 * ArenaComponent of plain values, still without entities. AddArenaComponent looks the rule up
 * again and calls its function, which copies the values into the new component through a FieldSet.
 * Field names in a rule must match the strings its function asks for, since a name that is not
 * found is passed over silently.
 */
#include "game/content/ArenaComponents.h"

#include <algorithm>

#include "engine/Entity.h"
#include "game/behaviours/FollowObject.h"
#include "game/behaviours/KeepInitialRotation.h"
#include "game/behaviours/KeepZRotation.h"
#include "game/behaviours/MoveInDirection.h"
#include "game/behaviours/MoveToTarget.h"
#include "game/behaviours/MovingPlatform.h"
#include "game/behaviours/OrbitAroundObject.h"
#include "game/behaviours/RandomDisableOnStart.h"
#include "game/behaviours/RandomStartRotation.h"
#include "game/behaviours/RandomStartRotationDimension.h"
#include "game/behaviours/RandomStartTranslation.h"
#include "game/behaviours/RotateAround.h"
#include "game/behaviours/SetMoveInDirectionSpeed.h"
#include "game/behaviours/SizePingPong.h"
#include "game/behaviours/SpriteRandomColor.h"
#include "game/menu/ColorManager.h"

namespace game::content {

namespace {

// The kind decides which alternative of ArenaFieldValue is stored; Reference and Text both end as
// a string, and only Reference is compared with the part names.
enum class FieldKind { Number, Flag, Vector, Reference, Text, ColorList };

// The range matters to Number and Vector alone. Reference rows write 0, 0 merely to reach the
// required flag behind it.
struct FieldRule {
  const char* name;
  FieldKind kind;
  float minValue = 0.0f;  // numbers, and each part of a vector
  float maxValue = 0.0f;
  bool required = false;
};

// The checked values of one entry, read back by name while the component is
// added; a field the file left out keeps the component's default.
class FieldSet {
 public:
  // Holds references to both arguments without copying them, so a FieldSet must not outlive the
  // call it is made for.
  FieldSet(const ArenaComponent& component, const std::function<engine::Entity*(const std::string&)>& find)
      : component_(component), find_(find) {}

  // A missing name leaves out untouched, which is how component defaults survive. T is deduced
  // from the member, so a member whose type is no alternative of ArenaFieldValue fails to compile.
  template <class T>
  void Get(const char* name, T& out) const {
    if (const ArenaFieldValue* v = Find(name)) {
      if (const T* value = std::get_if<T>(v)) out = *value;
    }
  }
  // The stored name becomes an entity only now, because no entities exist yet while the file is
  // being checked.
  void GetReference(const char* name, engine::Ref<engine::Entity>& out) const {
    if (const ArenaFieldValue* v = Find(name)) {
      if (const std::string* target = std::get_if<std::string>(v)) out = find_(*target);
    }
  }

 private:
  const ArenaFieldValue* Find(const char* name) const {
    for (const auto& [key, value] : component_.fields) {
      if (key == name) return &value;
    }
    return nullptr;
  }
  const ArenaComponent& component_;
  const std::function<engine::Entity*(const std::string&)>& find_;
};

// A rule carries either an add function or a refusal. Refused types stay in the table so that the
// author reads the reason instead of "unknown component".
struct ComponentRule {
  const char* name;
  std::vector<FieldRule> fields;
  void (*add)(engine::Entity&, const FieldSet&) = nullptr;
  // Why arena parts cannot carry it; nullptr when they can.
  const char* refusal = nullptr;
  // A check across fields: the reason the values do not go together, or
  // nullptr.
  const char* (*crossCheck)(const ArenaComponent&) = nullptr;
};

constexpr float kSpeedLimit = 100.0f;      // units (or degrees) per second
constexpr float kDistanceLimit = 500.0f;   // units

// Serves the cross-checks, which run on the ArenaComponent before any FieldSet exists.
const ArenaFieldValue* FieldOf(const ArenaComponent& c, const char* name) {
  for (const auto& [key, value] : c.fields) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Built on first use and kept until the program ends, so the pointers FindRule returns stay valid.
const std::vector<ComponentRule>& Rules() {
  // Rows are filled by position: name, fields, add, refusal, crossCheck. A row with a cross-check
  // therefore passes nullptr for the refusal first. The lambdas capture nothing, as they must
  // convert to plain function pointers.
  static const std::vector<ComponentRule> rules = {
      {"MoveInDirection",
       {{"direction", FieldKind::Vector, -10.0f, 10.0f},
        {"speed", FieldKind::Number, -kSpeedLimit, kSpeedLimit},
        {"temporarySpeedBoost", FieldKind::Number, 0.0f, kSpeedLimit},
        {"speedBoostReduction", FieldKind::Number, 0.0f, kSpeedLimit}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<MoveInDirection>();
         f.Get("direction", c.direction);
         f.Get("speed", c.speed);
         f.Get("temporarySpeedBoost", c.temporarySpeedBoost);
         f.Get("speedBoostReduction", c.speedBoostReduction);
       }},
      {"SetMoveInDirectionSpeed",
       {{"newSpeed", FieldKind::Number, -kSpeedLimit, kSpeedLimit}, {"entityTag", FieldKind::Text}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<SetMoveInDirectionSpeed>();
         f.Get("newSpeed", c.newSpeed);
         // entityTag is Text, not Reference, so it is not compared with the names in the arena.
         f.Get("entityTag", c.entityTag);
       }},
      {"MoveToTarget",
       {{"target", FieldKind::Reference, 0, 0, true}, {"speed", FieldKind::Number, 0.0f, kSpeedLimit}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<MoveToTarget>();
         // target is required, so an entry without it was turned down before this runs.
         f.GetReference("target", c.target);
         f.Get("speed", c.speed);
       }},
      {"MovingPlatform",
       {{"movingVertically", FieldKind::Flag},
        {"speed", FieldKind::Number, -kSpeedLimit, kSpeedLimit},
        {"distance", FieldKind::Number, 0.0f, kDistanceLimit},
        {"startOffset", FieldKind::Number, -kDistanceLimit * 4, kDistanceLimit * 4},
        {"randomizeStartOffset", FieldKind::Flag}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<MovingPlatform>();
         f.Get("movingVertically", c.movingVertically);
         f.Get("speed", c.speed);
         f.Get("distance", c.distance);
         // The limit works out as 500 * 4 = 2000 in either direction, four times the largest
         // distance.
         f.Get("startOffset", c.startOffset);
         f.Get("randomizeStartOffset", c.randomizeStartOffset);
       }},
      {"OrbitAroundObject",
       {{"objectToOrbit", FieldKind::Reference, 0, 0, true}, {"speed", FieldKind::Number, -720.0f, 720.0f}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<OrbitAroundObject>();
         f.GetReference("objectToOrbit", c.objectToOrbit);
         // This row has its own speed range, -720 to 720, in place of kSpeedLimit.
         f.Get("speed", c.speed);
       }},
      {"RotateAround",
       {{"direction", FieldKind::Vector, -10.0f, 10.0f}, {"speed", FieldKind::Number, -kSpeedLimit, kSpeedLimit}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<RotateAround>();
         f.Get("direction", c.direction);
         f.Get("speed", c.speed);
       },
       nullptr,
       [](const ArenaComponent& c) -> const char* {
         // A direction the file leaves out passes, since there is nothing to check. [0, 0, 1]
         // passes too, while [1, 0] becomes {1, 0, 0} and is refused for its x.
         const ArenaFieldValue* v = FieldOf(c, "direction");
         const engine::Vec3* d = v ? std::get_if<engine::Vec3>(v) : nullptr;
         if (d && (d->x != 0.0f || d->y != 0.0f)) return "direction: only turns about z exist in a flat arena; x and y must be 0";
         return nullptr;
       }},
      {"FollowObject",
       {{"objectToFollow", FieldKind::Reference},
        {"marginDistanceX", FieldKind::Number, 0.0f, kDistanceLimit},
        {"marginDistanceY", FieldKind::Number, 0.0f, kDistanceLimit},
        {"xOffset", FieldKind::Number, -kDistanceLimit, kDistanceLimit},
        {"yOffset", FieldKind::Number, -kDistanceLimit, kDistanceLimit},
        {"followSpeed", FieldKind::Number, 0.0f, kSpeedLimit},
        {"isFollowing", FieldKind::Flag}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<FollowObject>();
         // Not required here: without the field the component keeps its own default reference.
         f.GetReference("objectToFollow", c.objectToFollow);
         f.Get("marginDistanceX", c.marginDistanceX);
         f.Get("marginDistanceY", c.marginDistanceY);
         f.Get("xOffset", c.xOffset);
         f.Get("yOffset", c.yOffset);
         f.Get("followSpeed", c.followSpeed);
         f.Get("isFollowing", c.isFollowing);
       }},
      {"SizePingPong",
       {{"largerScale", FieldKind::Number, 0.01f, 20.0f},
        {"speed", FieldKind::Number, -kSpeedLimit, kSpeedLimit},
        {"startOffset", FieldKind::Number, -1000.0f, 1000.0f},
        {"randomizeStartOffset", FieldKind::Flag}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<SizePingPong>();
         // The range starts at 0.01, which rules out a zero or negative scale.
         f.Get("largerScale", c.largerScale);
         f.Get("speed", c.speed);
         f.Get("startOffset", c.startOffset);
         f.Get("randomizeStartOffset", c.randomizeStartOffset);
       }},
      {"LimitVelocity", {}, nullptr, "needs a rigid body, and arena parts have none"},
      {"KeepInitialRotation", {}, [](engine::Entity& e, const FieldSet&) { e.AddComponent<KeepInitialRotation>(); }},
      {"KeepZRotation", {}, [](engine::Entity& e, const FieldSet&) { e.AddComponent<KeepZRotation>(); }},
      {"RandomDisableOnStart",
       {{"chanceToStay", FieldKind::Number, -100.0f, 100.0f}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<RandomDisableOnStart>();
         f.Get("chanceToStay", c.chanceToStay);
       }},
      {"RandomStartRotation", {}, [](engine::Entity& e, const FieldSet&) { e.AddComponent<RandomStartRotation>(); }},
      {"RandomStartRotationDimension",
       {{"minZRotation", FieldKind::Number, -360.0f, 360.0f}, {"maxZRotation", FieldKind::Number, -360.0f, 360.0f}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<RandomStartRotationDimension>();
         f.Get("minZRotation", c.minZRotation);
         f.Get("maxZRotation", c.maxZRotation);
       },
       nullptr,
       [](const ArenaComponent& c) -> const char* {
         // These stand for a bound the file leaves out and should equal the component's own
         // defaults. A file with only minZRotation = 40 is compared with 30 and refused.
         float low = -30.0f;
         float high = 30.0f;
         // std::get cannot throw here, because the rule declares both fields as Number and
         // ReadField stores a float for those. Equal bounds are accepted.
         if (const ArenaFieldValue* v = FieldOf(c, "minZRotation")) low = std::get<float>(*v);
         if (const ArenaFieldValue* v = FieldOf(c, "maxZRotation")) high = std::get<float>(*v);
         return low > high ? "minZRotation must not be above maxZRotation" : nullptr;
       }},
      {"RandomStartTranslation", {}, [](engine::Entity& e, const FieldSet&) { e.AddComponent<RandomStartTranslation>(); }},
      {"SpriteRandomColor",
       {{"availableColors", FieldKind::ColorList}},
       [](engine::Entity& e, const FieldSet& f) {
         auto& c = e.AddComponent<SpriteRandomColor>();
         // Palette names were already turned into colours when the file was read, so this copies
         // finished values.
         f.Get("availableColors", c.availableColors);
       }},
      {"ScreenShaker", {}, nullptr, "belongs on the camera, which every level builds itself"},
  };
  return rules;
}

// The match is exact, including case. nullptr means the table has no such component, and both
// callers test for it.
const ComponentRule* FindRule(std::string_view name) {
  for (const ComponentRule& rule : Rules()) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// Also limits references, so it must not fall below the longest part name ArenaFile.cpp allows (40
// as well), or such a part could not be referred to.
constexpr size_t kMaxTextLength = 40;
constexpr size_t kMaxColors = 32;

// Turns one JSON value into the alternative its rule asks for, or nullopt when it does not fit.
// path serves the error text only; names matter to references and palette to colours.
std::optional<ArenaFieldValue> ReadField(const FieldRule& rule, const nlohmann::json& value, const std::string& path,
                                         const std::set<std::string, std::less<>>& names, const ArenaPalette& palette,
                                         FieldErrors& errors) {
  switch (rule.kind) {
    case FieldKind::Number:
      if (auto n = ReadNumber(value, path, rule.minValue, rule.maxValue, errors)) return *n;
      return std::nullopt;
    case FieldKind::Flag:
      // Nothing is converted: 1 or "true" is not a flag.
      if (value.is_boolean()) return value.get<bool>();
      errors.Add(path, "must be true or false, not " + TypeName(value));
      return std::nullopt;
    case FieldKind::Vector: {
      if (!value.is_array() || value.size() < 2 || value.size() > 3) {
        errors.Add(path, "must be [x, y] or [x, y, z], not " + TypeName(value));
        return std::nullopt;
      }
      // Zeros fill what the file omits, so [3, 4] becomes {3, 4, 0}.
      float parts[3] = {0.0f, 0.0f, 0.0f};
      bool ok = true;
      // Goes on after a bad number, so one run checks all parts of the vector.
      for (size_t i = 0; i < value.size(); ++i) {
        const auto n = ReadNumber(value[i], IndexPath(path, i), rule.minValue, rule.maxValue, errors);
        ok = ok && n.has_value();
        if (n) parts[i] = *n;
      }
      if (!ok) return std::nullopt;
      return engine::Vec3{parts[0], parts[1], parts[2]};
    }
    case FieldKind::Reference:
    case FieldKind::Text: {
      // The type test has to come first, since get<std::string>() throws on a value that is not a
      // string.
      if (!value.is_string() || value.get<std::string>().empty() || value.get<std::string>().size() > kMaxTextLength) {
        errors.Add(path, "must be a string of 1 to " + std::to_string(kMaxTextLength) + " characters");
        return std::nullopt;
      }
      std::string text = value.get<std::string>();
      // ParseArena gathers names from the whole file before it reads entries, so a part listed
      // further down is found here.
      if (rule.kind == FieldKind::Reference && !names.contains(text)) {
        errors.Add(path, "names no part of this arena (\"" + text + "\")");
        return std::nullopt;
      }
      return text;
    }
    case FieldKind::ColorList: {
      // An empty list passes and is stored, so it replaces the component's default list instead of
      // leaving it alone.
      if (!value.is_array() || value.size() > kMaxColors) {
        errors.Add(path, "must be a list of up to " + std::to_string(kMaxColors) + " colours");
        return std::nullopt;
      }
      std::vector<engine::Color> colors;
      bool ok = true;
      for (size_t i = 0; i < value.size(); ++i) {
        const auto c = ReadArenaColor(value[i], IndexPath(path, i), palette, errors);
        ok = ok && c.has_value();
        if (c) colors.push_back(*c);
      }
      // One bad colour rejects the whole list; a shortened list is never stored.
      if (!ok) return std::nullopt;
      return colors;
    }
  }
  // Each case above returns, so only a value outside FieldKind gets here.
  return std::nullopt;
}

}  // namespace

// Palette names are tried before hex notation. With an empty palette only hex colours pass, which
// ReadPalette in ArenaFile.cpp relies on.
std::optional<engine::Color> ReadArenaColor(const nlohmann::json& value, const std::string& path,
                                            const ArenaPalette& palette, FieldErrors& errors) {
  if (!value.is_string()) {
    errors.Add(path, "must be a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a name from \"colors\"), not " + TypeName(value));
    return std::nullopt;
  }
  const std::string text = value.get<std::string>();
  if (auto it = palette.find(text); it != palette.end()) return it->second;
  // Length 7 is '#' with six digits, and 9 adds two for alpha. Testing it first holds
  // ParseHexColor to these two forms.
  if (!text.empty() && text.front() == '#' && (text.size() == 7 || text.size() == 9)) {
    if (auto color = ParseHexColor(text)) return *color;
  }
  errors.Add(path, "is neither a colour \"#RRGGBB\" or \"#RRGGBBAA\" nor a name from \"colors\" (\"" + text + "\")");
  return std::nullopt;
}

// A missing, unknown or refused type ends the reading at once, since without a usable rule no
// field can be judged. After that, field errors are gathered, so the author sees them together.
std::optional<ArenaComponent> ReadArenaComponent(const nlohmann::json& entry, const std::string& path,
                                                 const std::set<std::string, std::less<>>& names,
                                                 const ArenaPalette& palette, FieldErrors& errors) {
  ObjectReader reader(entry, path, errors);
  if (!reader.IsObject()) return std::nullopt;
  const auto type = reader.Text("type", kMaxTextLength, true);
  if (!type) return std::nullopt;
  const ComponentRule* rule = FindRule(*type);
  if (!rule) {
    errors.Add(reader.PathOf("type"), "unknown component \"" + *type + "\"");
    return std::nullopt;
  }
  if (rule->refusal) {
    errors.Add(reader.PathOf("type"), *type + " " + rule->refusal);
    return std::nullopt;
  }
  ArenaComponent component;
  component.type = *type;
  bool ok = true;
  for (const FieldRule& field : rule->fields) {
    // Asking the reader for a key also marks it as known, so optional fields must be asked for
    // too, before RejectUnknownKeys runs.
    const nlohmann::json* value = reader.Raw(field.name, field.required);
    if (!value) {
      // A missing optional field is simply not stored. A missing required one fails the entry, but
      // the loop goes on to check the others.
      ok = ok && !field.required;
      continue;
    }
    auto read = ReadField(field, *value, reader.PathOf(field.name), names, palette, errors);
    if (!read) {
      ok = false;
      continue;
    }
    component.fields.emplace_back(field.name, std::move(*read));
  }
  // The count before and after the call shows whether it found a stray key.
  const size_t before = errors.Count();
  reader.RejectUnknownKeys();
  ok = ok && errors.Count() == before;
  if (!ok) return std::nullopt;
  // Runs only once every field has passed, because the checks take the stored kinds for granted.
  if (rule->crossCheck) {
    if (const char* reason = rule->crossCheck(component)) {
      errors.Add(path, reason);
      return std::nullopt;
    }
  }
  return component;
}

std::vector<std::string> ArenaComponentNames() {
  std::vector<std::string> out;
  for (const ComponentRule& rule : Rules()) out.emplace_back(rule.name);
  return out;
}

void AddArenaComponent(engine::Entity& entity, const ArenaComponent& component,
                       const std::function<engine::Entity*(const std::string&)>& find) {
  const ComponentRule* rule = FindRule(component.type);
  if (!rule || !rule->add) return;  // checked when the file was read
  // The temporary FieldSet lives until add returns, and add must not keep it.
  rule->add(entity, FieldSet(component, find));
}

}  // namespace game::content
