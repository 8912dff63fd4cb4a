/*
 * Builds overlay pieces by creating entities, adding components to them and filling in their
 * placement and style. The builders return references, so a caller can go on adjusting a piece, as
 * the text button does with its plate's corners. The position and anchor are passed to plate and
 * label alike, which keeps both together.
 */
#include "game/content/Overlay.h"

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/content/Audio.h"
#include "game/content/CharacterLook.h"

namespace game::content::overlay {

engine::Entity& Node(engine::Runtime& rt, const char* name, engine::Entity* parent) {
  engine::Entity& e = rt.CreateEntity(name);
  if (parent) e.SetParent(parent);
  return e;
}

engine::TextLabel& Label(engine::Entity& e, engine::Vec2 at, engine::Vec2 anchor, float points, const std::string& text, int order) {
  e.transform().SetPosition(engine::Vec3{at});
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.anchor = anchor;
  label.fontSize = points;
  label.text = text;
  label.outlineFraction = kTextRimFraction;
  label.sortingOrder = order;
  label.minHeightFraction = kMinTextFraction;
  return label;
}

engine::Image& Plate(engine::Entity& e, engine::Vec2 at, engine::Vec2 size, engine::Vec2 anchor, engine::Color color, int order) {
  auto& image = e.AddComponent<engine::Image>();
  image.rect = {at, size, anchor};
  image.color = color;
  image.sortingOrder = order;
  // A dark rim only where the plate is light; a dark plate needs none.
  const bool light = color.r + color.g + color.b > 1.0f;
  image.outlinePoints = light ? 4.0f : 0.0f;
  image.outlineColor = kEdgeColor;
  return image;
}

engine::Entity& TextButton(engine::Runtime& rt, const char* name, engine::Entity* parent, engine::Vec2 at, engine::Vec2 anchor,
                           const std::string& text, const ButtonLook& look, std::function<void()> onPress) {
  engine::Entity& e = Node(rt, name, parent);
  Plate(e, at, look.size, anchor, look.color, look.order).cornerPoints = 30.0f;
  // The text gets a child entity of its own and sorts one above the plate: with the default order
  // of 10 it is drawn at 11.
  Label(Node(rt, "Text", &e), at, anchor, look.textPoints, text, look.order + 1);
  auto& button = e.AddComponent<engine::Button>();
  AddPressSound(button);
  button.onClick.Add(std::move(onPress));
  return e;
}

}  // namespace game::content::overlay
