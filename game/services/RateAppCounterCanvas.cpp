#include "game/services/RateAppCounterCanvas.h"

#include <climits>

#include "engine/Entity.h"
#include "engine/Runtime.h"

namespace game {

void RateAppCounterCanvas::Start() {
  engine::PreferenceStore& prefs = runtime().preferences();
  if (prefs.GetInt(kWasRatedKey, 0) != 0) return;
  const int counter = prefs.GetInt(kCounterKey, 0);
  const int later = prefs.GetInt(kLaterKey, 0);
  // The count comes from a file the player can edit: it stops at the top
  // of the int range rather than wrapping round.
  const int visits = counter == INT_MAX ? counter : counter + 1;
  prefs.SetInt(kCounterKey, visits);
  bool show = false;
  if (later == 1) show = visits >= showLaterCount;
  if (later == 0) show = visits >= firstShowCount;
  if (show && panelToActivate) panelToActivate->SetActive(true);
}

void RateAppCounterCanvas::SetAppWasRatedTrue() { runtime().preferences().SetInt(kWasRatedKey, 1); }

void RateAppCounterCanvas::ResetAppRateCounter() {
  engine::PreferenceStore& prefs = runtime().preferences();
  prefs.SetInt(kCounterKey, 0);
  prefs.SetInt(kLaterKey, 1);
}

}  // namespace game
