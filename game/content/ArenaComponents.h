#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Math.h"
#include "game/content/CheckedJson.h"

namespace engine {
class Entity;
}

namespace game::content {

// The named colours of an arena file.
using ArenaPalette = std::map<std::string, engine::Color, std::less<>>;

// "#RRGGBB", "#RRGGBBAA" or the name of a palette colour; errors say why not.
std::optional<engine::Color> ReadArenaColor(const nlohmann::json& value, const std::string& path,
                                            const ArenaPalette& palette, FieldErrors& errors);

// One checked field value of a component entry. Entity references are kept
// as the referenced entry's name.
using ArenaFieldValue = std::variant<float, bool, engine::Vec3, std::string, std::vector<engine::Color>>;

// A behaviour that an arena file puts on one of its parts: a component by
// its class name with the fields the file sets (the others keep their
// defaults).
struct ArenaComponent {
  std::string type;
  std::vector<std::pair<std::string, ArenaFieldValue>> fields;
};

// Checks one entry of a part's "components" list: a known component that
// arena parts may carry, known fields of the right kind and range, and
// references to names in `names`. Nothing on errors.
std::optional<ArenaComponent> ReadArenaComponent(const nlohmann::json& entry, const std::string& path,
                                                 const std::set<std::string, std::less<>>& names,
                                                 const ArenaPalette& palette, FieldErrors& errors);

// Every component name an arena file may use, in the order of the table.
std::vector<std::string> ArenaComponentNames();

// Adds the checked component to the entity with the file's values. `find`
// turns a referenced name into the entity built for it (nullptr leaves the
// reference empty). Call inside the creation batch that builds the arena,
// so the component wakes with its values set.
void AddArenaComponent(engine::Entity& entity, const ArenaComponent& component,
                       const std::function<engine::Entity*(const std::string&)>& find);

}  // namespace game::content
