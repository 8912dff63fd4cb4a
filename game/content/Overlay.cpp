#include "game/content/Overlay.h"

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/content/Audio.h"

namespace game::content::overlay {

const engine::Color kPlateColor{0.09f, 0.10f, 0.15f, 0.94f};
const engine::Color kButtonColor{0.20f, 0.23f, 0.34f, 1.0f};
const engine::Color kAccentColor{0.16f, 0.62f, 0.36f, 1.0f};
const engine::Color kHeaderColor{0.70f, 0.74f, 0.84f, 1.0f};
const engine::Color kShadeColor{0.0f, 0.0f, 0.02f, 0.72f};

engine::Entity& Node(engine::Runtime& rt, const char* name, engine::Entity* parent) {
  engine::Entity& e = rt.CreateEntity(name);
  if (parent) e.SetParent(parent);
  return e;
}

engine::TextLabel& Label(engine::Entity& e, engine::Vec2 at, float points, const std::string& text, int order) {
  e.transform().SetPosition(engine::Vec3{at});
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.fontSize = points;
  label.text = text;
  label.sortingOrder = order;
  return label;
}

engine::Image& Plate(engine::Entity& e, engine::Vec2 at, engine::Vec2 size, engine::Color color, int order) {
  auto& image = e.AddComponent<engine::Image>();
  image.rect = {at, size};
  image.color = color;
  image.sortingOrder = order;
  return image;
}

engine::Entity& TextButton(engine::Runtime& rt, const char* name, engine::Entity* parent, engine::Vec2 at, engine::Vec2 size,
                           const std::string& text, engine::Color color, int order, std::function<void()> onPress) {
  engine::Entity& e = Node(rt, name, parent);
  Plate(e, at, size, color, order);
  Label(Node(rt, "Text", &e), at, kButtonTextPoints, text, order + 1);
  auto& button = e.AddComponent<engine::Button>();
  AddPressSound(button);
  button.onClick.Add(std::move(onPress));
  return e;
}

}  // namespace game::content::overlay
