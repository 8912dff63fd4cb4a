/*
 * Keeps the stored number, the listener volume and the picture in step: the start applies what is
 * stored, a press flips it first.
 */
#include "game/audio/SoundOnOff.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Image.h"

namespace game {

void SoundOnOff::Start() {
  engine::PreferenceStore& prefs = runtime().preferences();
  // SwitchSound reads an absent key as 0, so without this write the first press would switch on
  // sound that is already on.
  if (!prefs.HasKey(kPreferenceKey)) prefs.SetInt(kPreferenceKey, 1);
  const int value = prefs.GetInt(kPreferenceKey, 1);
  if (value == 1) Show(true);
  if (value == 0) Show(false);
}

void SoundOnOff::SwitchSound() {
  engine::PreferenceStore& prefs = runtime().preferences();
  const int value = prefs.GetInt(kPreferenceKey, 0);
  if (value == 1) {
    prefs.SetInt(kPreferenceKey, 0);
    Show(false);
  } else if (value == 0) {
    prefs.SetInt(kPreferenceKey, 1);
    Show(true);
  }
}

void SoundOnOff::Show(bool on) {
  if (engine::Image* image = targetRenderer.get()) image->image = on ? soundOnSprite : soundOffSprite;
  runtime().audio().SetListenerVolume(on ? 1.0f : 0.0f);
}

}  // namespace game
