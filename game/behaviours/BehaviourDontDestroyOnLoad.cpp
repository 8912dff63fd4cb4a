/*
 * Marks the entity once, in Start, to survive scene loads.
 */
#include "game/behaviours/BehaviourDontDestroyOnLoad.h"

#include "engine/Runtime.h"

namespace game {

void BehaviourDontDestroyOnLoad::Start() { runtime().MarkDontDestroyOnLoad(entity()); }

}  // namespace game
