#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace game {

// "#RRGGBBAA", upper case, each channel times 255 rounded half to even.
std::string FormatHexColor(engine::Color color);
// Reads "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (either case); nothing for
// anything else.
std::optional<engine::Color> ParseHexColor(std::string_view text);

// The live registry's GetPlayerColorAndWhiteForBots, or white when there is
// no registry (a scene built without the menu's).
engine::Color PlayerColorAndWhiteForBots(int playerID);

// The seat and team colours for the whole run. The first registry created
// (the menu's) wins and survives scene loads; the colour customisation
// screen edits a working copy until it applies or discards it.
class ColorManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<ColorManager> instance;

  std::vector<engine::Color> originalColors;             // factory colours, set in the scene
  std::vector<engine::Color> customizedColorsInProgress;  // working copy
  std::vector<engine::Color> playerColors;               // in effect; saved ones replace the scene's
  std::vector<engine::Color> teamColors;                 // one per team id
  std::vector<std::string> playerWeapons;                // sprite names per seat

  engine::Color GetPlayerColorAndWhiteForBots(int index) const;
  engine::Color GetPlayerColor(int index) const;
  engine::Color GetCustomizeColor(int index) const;
  std::string GetPlayerWeapon(int index) const;
  engine::Color GetTeamColor(int teamID) const;

  void ResetCustomizeColors();
  void ResetCustomizeColorsToOriginalColors();
  void ResetColors();
  void ChangeColor(int index, engine::Color c);
  void ChangeCustomizeColor(int index, engine::Color c);
  void ApplyCustomizedColors();
  void DiscardCustomizedColors();
  void SavePlayerColors();
  void LoadPlayerColors();

  void Awake() override;
};

}  // namespace game
