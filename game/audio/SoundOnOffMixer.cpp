/*
 * Start applies the stored state to picture and mixer without writing it back; a press stores the
 * opposite state, applies it and then tells the listeners.
 */
#include "game/audio/SoundOnOffMixer.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Image.h"

namespace game {

void SoundOnOffMixer::Start() {
  if (!myMixer) myMixer = &runtime().audio().mixer();
  engine::PreferenceStore& prefs = runtime().preferences();
  runtime().log().Info("sound variable: " + variableNameOnMixer + ", " +
                       std::to_string(prefs.GetInt(preferenceVariable, 0)));
  // An absent key reads as 1 here and in SwitchSound, so the first press on a fresh store writes
  // 0.
  const int value = prefs.GetInt(preferenceVariable, 1);
  if (value == 1) Apply(true);
  if (value == 0) Apply(false);
}

void SoundOnOffMixer::SwitchSound() {
  engine::PreferenceStore& prefs = runtime().preferences();
  const int value = prefs.GetInt(preferenceVariable, 1);
  bool on = false;
  if (value == 1) {
    prefs.SetInt(preferenceVariable, 0);
  } else if (value == 0) {
    prefs.SetInt(preferenceVariable, 1);
    on = true;
  } else {
    // Leaves before Apply and the event, so listeners hear only of real switches.
    return;
  }
  Apply(on);
  soundSwitched.Raise(variableNameOnMixer, on ? "On" : "Off");
}

void SoundOnOffMixer::Apply(bool on) {
  if (engine::Image* image = entity().GetComponent<engine::Image>()) image->image = on ? soundOnSprite : soundOffSprite;
  // Falls back by itself, so it does not depend on Start having filled myMixer.
  engine::AudioMixer* mixer = myMixer ? myMixer : &runtime().audio().mixer();
  mixer->SetFloat(variableNameOnMixer, on ? kOnDb : kOffDb);
}

}  // namespace game
