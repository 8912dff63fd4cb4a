#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
class ModuleGrid;
class TextLabel;
}  // namespace engine

namespace game {

// Where phones join, on the screen: the controller page's address and its
// QR code, filled in from the phones' server before the first frame. The
// card shows only while phones can join, and only while `showWhile` (the
// ready control, say) is active, when one is set.
class PhoneJoinCard : public engine::Component {
 public:
  engine::Ref<engine::Entity> content;          // the card's parts, children of its entity
  engine::Ref<engine::TextLabel> hostLabel;     // "192.168.1.20:7780"
  engine::Ref<engine::TextLabel> codeLabel;     // "/ABCD2345"
  engine::Ref<engine::ModuleGrid> qrCode;
  engine::Ref<engine::Entity> showWhile;        // may be empty

  // The address as a person types it: without "http://" and the last slash.
  static void SplitAddress(const std::string& url, std::string* host, std::string* path);

  void Start() override;
  void Update() override;

 private:
  bool ShouldShow() const;
  bool hadShowWhile_ = false;
};

}  // namespace game
