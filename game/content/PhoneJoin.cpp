/*
 * Builds the card that invites players to join by phone, in a tall and a wide layout, and loads
 * the settings and page files for it. Both layouts start from the same plate and hang a code grid
 * and three texts under its content entity. They hand the grid, host label and code label to the
 * card's component, which is how it reaches them later. The positions are worked out from the
 * card's centre, so moving that moves the whole card.
 */
#include "game/content/PhoneJoin.h"

#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModuleGrid.h"
#include "game/content/CharacterLook.h"
#include "game/menu/PhoneJoinCard.h"

namespace game::content {

namespace {

using engine::Vec2;

const Vec2 kCardSize{390.0f, 540.0f};
constexpr float kQrPoints = 310.0f;
constexpr float kTitlePoints = 36.0f;
constexpr float kAddressPoints = 34.0f;
// Readable from the couch: never under 3 % of the window height.
constexpr float kMinTextFraction = 0.031f;
const engine::Color kCardColor{0.09f, 0.10f, 0.15f, 0.94f};
const engine::Color kTitleColor{1.0f, 0.86f, 0.32f, 1.0f};
const Vec2 kWideCardSize{660.0f, 160.0f};
constexpr float kWideTextPoints = 32.0f;

engine::TextLabel& CardText(engine::Runtime& rt, engine::Entity& parent, const char* name, Vec2 at, Vec2 anchor, float points,
                            const std::string& text) {
  engine::Entity& e = rt.CreateEntity(name);
  e.SetParent(&parent);
  e.transform().SetPosition(engine::Vec3{at});
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.anchor = anchor;
  label.fontSize = points;
  label.text = text;
  label.outlineFraction = kTextRimFraction;
  // Text sorts at 96, over the code grid at 95 and the plate at 94. Changing one of the three
  // without the others can hide a part behind the plate.
  label.sortingOrder = 96;
  label.minHeightFraction = kMinTextFraction;
  return label;
}

// The card's entity, its component and its plate; the parts go under `content`.
PhoneJoinCard& CardWithPlate(engine::Runtime& rt, Vec2 centre, Vec2 size, Vec2 anchor, engine::Entity** content) {
  engine::Entity& card = rt.CreateEntity("PhoneJoinCard");
  auto& join = card.AddComponent<PhoneJoinCard>();
  engine::Entity& parts = rt.CreateEntity("Content");
  parts.SetParent(&card);
  // The component sits on the outer entity and refers to this child, which holds everything
  // visible, so the parts can be switched as one without touching the entity that carries the
  // component.
  join.content = parts;
  auto& plate = parts.AddComponent<engine::Image>();
  plate.rect = {centre, size, anchor};
  plate.color = kCardColor;
  plate.cornerPoints = 32.0f;
  plate.sortingOrder = 94;
  *content = &parts;
  return join;
}

engine::ModuleGrid& QrGrid(engine::Runtime& rt, engine::Entity& content, Vec2 centre, float sidePoints, Vec2 anchor) {
  engine::Entity& code = rt.CreateEntity("QrCode");
  code.SetParent(&content);
  auto& grid = code.AddComponent<engine::ModuleGrid>();
  grid.rect = {centre, {sidePoints, sidePoints}, anchor};
  grid.quietModules = 2;
  grid.sortingOrder = 95;
  return grid;
}

}  // namespace

engine::Entity& BuildPhoneJoinCard(engine::Runtime& rt, Vec2 centre, Vec2 anchor, engine::Entity* showWhile) {
  engine::Entity* content = nullptr;
  PhoneJoinCard& join = CardWithPlate(rt, centre, kCardSize, anchor, &content);
  // Without an entity to follow, the component's own default for showWhile stands.
  if (showWhile) join.showWhile = *showWhile;

  // The layout runs down from the top edge. For a centre at y = 0 the top is 270, the title sits
  // at 228, the code's middle at 31 and its lower edge at -124, then the host at -160 and the code
  // text at -204, inside the bottom edge at -270.
  const float top = centre.y + kCardSize.y / 2;
  CardText(rt, *content, "Title", {centre.x, top - 42.0f}, anchor, kTitlePoints, "Join with a phone").color = kTitleColor;
  join.qrCode = QrGrid(rt, *content, {centre.x, top - 84.0f - kQrPoints / 2}, kQrPoints, anchor);
  const float under = top - 84.0f - kQrPoints - 36.0f;
  // Both labels start empty; only the references are set here.
  join.hostLabel = CardText(rt, *content, "Host", {centre.x, under}, anchor, kAddressPoints, "");
  join.codeLabel = CardText(rt, *content, "Code", {centre.x, under - 44.0f}, anchor, kAddressPoints, "");
  return join.entity();
}

engine::Entity& BuildWidePhoneJoinCard(engine::Runtime& rt, Vec2 centre, Vec2 anchor) {
  engine::Entity* content = nullptr;
  PhoneJoinCard& join = CardWithPlate(rt, centre, kWideCardSize, anchor, &content);
  const float left = centre.x - kWideCardSize.x / 2;
  constexpr float kEdgePoints = 14.0f;
  // The code fills the height less a margin on both sides: 160 - 28 = 132 points. With the centre
  // at x = 0 its middle is then at -250 and the text begins at -160.
  const float qrSide = kWideCardSize.y - 2 * kEdgePoints;
  join.qrCode = QrGrid(rt, *content, {left + kEdgePoints + qrSide / 2, centre.y}, qrSide, anchor);
  // The words stand left-aligned beside the code, three lines over the card's height.
  const float textLeft = left + 2 * kEdgePoints + qrSide + 10.0f;
  const float line = kWideCardSize.y / 3.4f;
  // Returns the label itself, not a copy, so the title's colour and the component's references
  // apply to the one on the card.
  auto text = [&](const char* name, float y, float points, const std::string& words) -> engine::TextLabel& {
    engine::TextLabel& label = CardText(rt, *content, name, {textLeft, y}, anchor, points, words);
    label.align = engine::TextAlign::Left;
    return label;
  };
  text("Title", centre.y + line, kWideTextPoints, "Join with a phone").color = kTitleColor;
  join.hostLabel = text("Host", centre.y, kWideTextPoints, "");
  join.codeLabel = text("Code", centre.y - line, kWideTextPoints, "");
  return join.entity();
}

PhoneSettings ReadPhoneSettings(const engine::PreferenceStore& store, engine::Log& log) {
  PhoneSettings settings;
  // Writes to out only when the key exists and its value is in range, so what the caller put there
  // beforehand serves as the default. A saved port of 70000 is logged and the default port stays.
  auto read = [&](const char* key, int lo, int hi, int* out) {
    if (!store.HasKey(key)) return;
    const int v = store.GetInt(key, *out);
    if (v < lo || v > hi) {
      log.Error(std::string("the saved \"") + key + "\" of " + std::to_string(v) + " is out of range; the default is used");
      return;
    }
    *out = v;
  };
  // The switch passes through an int to share the range check: a saved 2 is logged and refused
  // instead of counting as on.
  int enabled = settings.enabled ? 1 : 0;
  read(PhoneSettings::kEnabledKey, 0, 1, &enabled);
  settings.enabled = enabled == 1;
  read(PhoneSettings::kPortKey, 0, 65535, &settings.port);
  return settings;
}

engine::remote::ServedFiles PhonePageFiles(engine::Log& log) {
  // Built once, on the first call, and reused. A new page file must be added here with its content
  // type, as this list is what Load is given to work from.
  static const std::vector<engine::remote::ServedFiles::Listed> kPageFiles = {
      {"index.html", "text/html; charset=utf-8"},
      {"pad.css", "text/css; charset=utf-8"},
      {"pad.js", "text/javascript; charset=utf-8"},
      {"icon.svg", "image/svg+xml"},
  };
  // A folder that is missing everywhere is named in the error lines.
  const std::filesystem::path folder = engine::FindAsset("phone").value_or(engine::AssetDirectory() / "phone");
  return engine::remote::ServedFiles::Load(folder, kPageFiles, log);
}

}  // namespace game::content
