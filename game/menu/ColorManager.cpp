/*
 * Holds the seat colours in effect beside a working copy and the factory colours, and converts
 * colours to and from the text they are saved as. Awake makes the first registry the live one,
 * loads the saved colours and then fills the working copy. Edits made with ChangeCustomizeColor
 * take effect once ApplyCustomizedColors copies them over, and they outlast the run only after
 * SavePlayerColors, which is a separate call. Colour lookups outside a table give white, so
 * callers need no range check of their own.
 */
#include "game/menu/ColorManager.h"

#include <cmath>
#include <cstdio>

#include "engine/Runtime.h"
#include "game/match/PlayerCountManager.h"

namespace game {

namespace {

const std::string kColorKeyPrefix = "ColorPlayer";

// Gives 0 to 15, or -1 for a character that is no hex digit, which ParseHexColor takes as a reason
// to refuse the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int ToByte(float channel) {
  // NaN fails every comparison, so it is caught first: converting it to an
  // int is undefined.
  if (std::isnan(channel)) return 0;
  // Clamping keeps the result within two hex digits: 1.7 gives 255, and 0.5 gives 127.5, which
  // rounds to 128.
  const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
  // nearbyint rounds halves to the even neighbour in the default mode.
  return static_cast<int>(std::nearbyint(clamped * 255.0f));
}

// The colour picker hands over what it computed; a channel that is not a
// number becomes 0 so that no NaN is kept, drawn or saved.
engine::Color WithoutNaN(engine::Runtime& runtime, int index, engine::Color c) {
  // The pointers refer to the by-value copy, so the caller's colour is untouched and the repaired
  // one is returned.
  float* channels[] = {&c.r, &c.g, &c.b, &c.a};
  bool replaced = false;
  for (float* channel : channels) {
    if (!std::isnan(*channel)) continue;
    *channel = 0.0f;
    replaced = true;
  }
  if (replaced) runtime.log().Error("colour for seat " + std::to_string(index) + " has a channel that is not a number; it becomes 0");
  return c;
}

}  // namespace

std::string FormatHexColor(engine::Color color) {
  // Room for '#', eight digits and the terminator; ToByte never exceeds 255, so the text always
  // fits.
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", ToByte(color.r), ToByte(color.g), ToByte(color.b),
                ToByte(color.a));
  return text;
}

std::optional<engine::Color> ParseHexColor(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  const size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  const bool shortForm = n <= 4;
  const size_t channels = shortForm ? n : n / 2;
  // Alpha starts at 1, so the forms without an alpha channel come out opaque.
  float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < channels; ++i) {
    int value = 0;
    if (shortForm) {
      const int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      // Times 17 equals writing the digit twice: 8 becomes 136, the same as "88" in the long form.
      value = d * 17;
    } else {
      const int hi = HexDigit(text[2 * i]);
      const int lo = HexDigit(text[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      value = hi * 16 + lo;
    }
    values[i] = static_cast<float>(value) / 255.0f;
  }
  return engine::Color{values[0], values[1], values[2], values[3]};
}

engine::Color PlayerColorAndWhiteForBots(int playerID) {
  const ColorManager* colors = ColorManager::instance.get();
  return colors ? colors->GetPlayerColorAndWhiteForBots(playerID) : engine::Color::White();
}

engine::Color ColorManager::GetPlayerColorAndWhiteForBots(int index) const {
  // Seats below the player count are the humans: with 3 players, seats 0 to 2 keep their colours
  // and seat 3 onwards is white. Without match settings the count is 0 and every seat is white.
  const int humans = PlayerCountManager::instance ? PlayerCountManager::instance->playerCount : 0;
  if (index < 0 || index >= humans || index >= static_cast<int>(playerColors.size())) return engine::Color::White();
  return playerColors[static_cast<size_t>(index)];
}

engine::Color ColorManager::GetPlayerColor(int index) const {
  if (index < 0 || index >= static_cast<int>(playerColors.size())) return engine::Color::White();
  return playerColors[static_cast<size_t>(index)];
}

engine::Color ColorManager::GetCustomizeColor(int index) const {
  if (index < 0 || index >= static_cast<int>(customizedColorsInProgress.size())) return engine::Color::White();
  return customizedColorsInProgress[static_cast<size_t>(index)];
}

std::string ColorManager::GetPlayerWeapon(int index) const {
  // Tested first because front() on an empty vector is undefined; otherwise an index outside the
  // list falls back to the first weapon.
  if (playerWeapons.empty()) return {};
  if (index < 0 || index >= static_cast<int>(playerWeapons.size())) return playerWeapons.front();
  return playerWeapons[static_cast<size_t>(index)];
}

engine::Color ColorManager::GetTeamColor(int teamID) const {
  if (teamID < 0 || teamID >= static_cast<int>(teamColors.size())) return engine::Color::White();
  return teamColors[static_cast<size_t>(teamID)];
}

// Replaces the whole vector, so the working copy also takes on the size of playerColors and
// unapplied edits are lost.
void ColorManager::ResetCustomizeColors() { customizedColorsInProgress = playerColors; }

void ColorManager::ResetCustomizeColorsToOriginalColors() { customizedColorsInProgress = originalColors; }

void ColorManager::ResetColors() {
  // Seats without a factory colour keep their present one. The working copy is refreshed
  // afterwards, so it shows the reset colours.
  for (size_t i = 0; i < playerColors.size() && i < originalColors.size(); ++i) playerColors[i] = originalColors[i];
  ResetCustomizeColors();
}

void ColorManager::ChangeColor(int index, engine::Color c) {
  if (index >= 0 && index < static_cast<int>(playerColors.size())) {
    playerColors[static_cast<size_t>(index)] = WithoutNaN(runtime(), index, c);
  }
}

void ColorManager::ChangeCustomizeColor(int index, engine::Color c) {
  if (index >= 0 && index < static_cast<int>(customizedColorsInProgress.size())) {
    customizedColorsInProgress[static_cast<size_t>(index)] = WithoutNaN(runtime(), index, c);
  }
}

void ColorManager::ApplyCustomizedColors() {
  // Copies only the seats both lists have, so neither list changes its size.
  for (size_t i = 0; i < playerColors.size() && i < customizedColorsInProgress.size(); ++i) {
    playerColors[i] = customizedColorsInProgress[i];
  }
}

void ColorManager::DiscardCustomizedColors() {
  for (size_t i = 0; i < customizedColorsInProgress.size() && i < playerColors.size(); ++i) {
    customizedColorsInProgress[i] = playerColors[i];
  }
}

void ColorManager::SavePlayerColors() {
  auto& prefs = runtime().preferences();
  for (size_t i = 0; i < playerColors.size(); ++i) {
    // Eight bits per channel are kept, so a loaded colour can differ slightly: 0.5 is saved as 80
    // and returns as 128/255, about 0.502.
    prefs.SetString(kColorKeyPrefix + std::to_string(i), FormatHexColor(playerColors[i]));
  }
}

void ColorManager::LoadPlayerColors() {
  auto& prefs = runtime().preferences();
  // Seat 0's key stands for the whole set: without it nothing is loaded, even if other seats have
  // keys. Past this point each seat is read on its own, so one unreadable colour does not stop the
  // rest.
  if (!prefs.HasKey(kColorKeyPrefix + "0")) return;
  for (size_t i = 0; i < playerColors.size(); ++i) {
    const std::string key = kColorKeyPrefix + std::to_string(i);
    const std::string saved = prefs.GetString(key, "");
    if (auto color = ParseHexColor(saved)) {
      playerColors[i] = *color;
    } else {
      runtime().log().Error("saved colour " + key + " (\"" + saved + "\") is not a colour; keeping the scene's colour");
    }
  }
}

void ColorManager::Awake() {
  // A later copy leaves before touching the instance or loading anything, so colours changed
  // during the run survive a return to its scene.
  if (instance && instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  instance = this;
  LoadPlayerColors();
  // Has to follow the load, or the working copy would start from the scene's colours instead of
  // the saved ones.
  ResetCustomizeColors();
  runtime().MarkDontDestroyOnLoad(entity());
}

}  // namespace game
