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
  label.sortingOrder = 96;
  label.minHeightFraction = kMinTextFraction;
  return label;
}

}  // namespace

engine::Entity& BuildPhoneJoinCard(engine::Runtime& rt, Vec2 centre, Vec2 anchor, engine::Entity* showWhile) {
  engine::Entity& card = rt.CreateEntity("PhoneJoinCard");
  auto& join = card.AddComponent<PhoneJoinCard>();
  if (showWhile) join.showWhile = *showWhile;
  engine::Entity& content = rt.CreateEntity("Content");
  content.SetParent(&card);
  join.content = content;

  auto& plate = content.AddComponent<engine::Image>();
  plate.rect = {centre, kCardSize, anchor};
  plate.color = kCardColor;
  plate.cornerPoints = 32.0f;
  plate.sortingOrder = 94;

  const float top = centre.y + kCardSize.y / 2;
  CardText(rt, content, "Title", {centre.x, top - 42.0f}, anchor, kTitlePoints, "Join with a phone").color = {1.0f, 0.86f, 0.32f, 1.0f};
  engine::Entity& code = rt.CreateEntity("QrCode");
  code.SetParent(&content);
  auto& grid = code.AddComponent<engine::ModuleGrid>();
  grid.rect = {{centre.x, top - 84.0f - kQrPoints / 2}, {kQrPoints, kQrPoints}, anchor};
  grid.quietModules = 2;
  grid.sortingOrder = 95;
  join.qrCode = grid;
  const float under = top - 84.0f - kQrPoints - 36.0f;
  join.hostLabel = CardText(rt, content, "Host", {centre.x, under}, anchor, kAddressPoints, "");
  join.codeLabel = CardText(rt, content, "Code", {centre.x, under - 44.0f}, anchor, kAddressPoints, "");
  return card;
}

PhoneSettings ReadPhoneSettings(const engine::PreferenceStore& store, engine::Log& log) {
  PhoneSettings settings;
  auto read = [&](const char* key, int lo, int hi, int* out) {
    if (!store.HasKey(key)) return;
    const int v = store.GetInt(key, *out);
    if (v < lo || v > hi) {
      log.Error(std::string("the saved \"") + key + "\" of " + std::to_string(v) + " is out of range; the default is used");
      return;
    }
    *out = v;
  };
  int enabled = settings.enabled ? 1 : 0;
  read(PhoneSettings::kEnabledKey, 0, 1, &enabled);
  settings.enabled = enabled == 1;
  read(PhoneSettings::kPortKey, 0, 65535, &settings.port);
  return settings;
}

engine::remote::ServedFiles PhonePageFiles(engine::Log& log) {
  static const std::vector<engine::remote::ServedFiles::Listed> kPageFiles = {
      {"index.html", "text/html; charset=utf-8"},
      {"pad.css", "text/css; charset=utf-8"},
      {"pad.js", "text/javascript; charset=utf-8"},
      {"icon.svg", "image/svg+xml"},
  };
  return engine::remote::ServedFiles::Load(engine::AssetDirectory() / "phone", kPageFiles, log);
}

}  // namespace game::content
