#pragma once

#include "engine/Math.h"
#include "engine/remote/ServedFiles.h"

namespace engine {
class Entity;
class Log;
class PreferenceStore;
class Runtime;
}  // namespace engine

namespace game::content {

// Places the card that tells phones where to join (a title, the QR code and
// the address under it) on the overlay, centred at `centrePoints` of the
// 1920x1080 reference screen and kept to `anchor` on other window shapes.
// It is 390 by 540 points. With `showWhile`, it shows only while that
// entity is active (the level's ready control). Hidden whenever phones
// cannot join (the server is off).
engine::Entity& BuildPhoneJoinCard(engine::Runtime& runtime, engine::Vec2 centrePoints, engine::Vec2 anchor,
                                   engine::Entity* showWhile = nullptr);
// The same card laid out in a strip for a crowded screen (the menu): the QR
// code at the left, the title and the address in three lines beside it;
// 660 by 160 points. Hidden whenever phones cannot join.
engine::Entity& BuildWidePhoneJoinCard(engine::Runtime& runtime, engine::Vec2 centrePoints, engine::Vec2 anchor);

// Whether phones may join and on which port, from the settings
// "PhonesEnabled" (1 on, 0 off) and "PhonesPort" (0 takes any free port).
// A stored value out of range is refused with an error line and the
// default is used.
struct PhoneSettings {
  static constexpr const char* kEnabledKey = "PhonesEnabled";
  static constexpr const char* kPortKey = "PhonesPort";
  static constexpr int kDefaultPort = 7780;
  bool enabled = true;
  int port = kDefaultPort;
};
PhoneSettings ReadPhoneSettings(const engine::PreferenceStore& store, engine::Log& log);

// The controller page's files (assets/phone), read once, for the phones'
// web server; the only files it can ever send.
engine::remote::ServedFiles PhonePageFiles(engine::Log& log);

}  // namespace game::content
