/*
 * Colours the label on its own entity once, at start, so a later change of teamID leaves the
 * colour as it is; SetText replaces only the text.
 */
#include "game/menu/TeamColorText.h"

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"
#include "game/menu/ColorManager.h"

namespace game {

void TeamColorText::Start() {
  auto* label = entity().GetComponent<engine::TextLabel>();
  if (label && ColorManager::instance) label->color = ColorManager::instance->GetTeamColor(teamID);
}

void TeamColorText::SetText(const std::string& t) {
  if (auto* label = entity().GetComponent<engine::TextLabel>()) label->text = t;
}

}  // namespace game
