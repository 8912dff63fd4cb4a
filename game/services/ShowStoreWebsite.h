#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

// The store button: opens the game's page in the store and records that it
// was opened.
class ShowStoreWebsite : public engine::Component {
 public:
  static constexpr const char* kAlreadyRatedKey = "AppAlreadyRated";

  // The store's details-page prefix and the application identifier, both
  // from the system services, joined before the first frame.
  std::string storeURL;

  void ShowWebsite();

  void Start() override;
};

}  // namespace game
