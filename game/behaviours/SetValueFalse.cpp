/*
 * Writes false to the named parameter at each entry into the state.
 */
#include "game/behaviours/SetValueFalse.h"

namespace game {

void SetValueFalse::OnStateEnter(engine::Animator& animator) { animator.SetBool(parameterName, false); }

}  // namespace game
