/*
 * Compares the label's text with the last one seen each frame and plays the state on a new one.
 */
#include "game/behaviours/PlayOnTextChange.h"

#include "engine/Entity.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"

namespace game {

void PlayOnTextChange::Update() {
  const auto* label = entity().GetComponent<engine::TextLabel>();
  if (!label || label->text == lastText_) return;
  // Stored before the empty check, so a text that is cleared and then set again plays again.
  lastText_ = label->text;
  if (lastText_.empty()) return;
  if (auto* animator = entity().GetComponent<engine::Animator>()) animator->Play(stateName);
}

}  // namespace game
