#pragma once

#include <string_view>

#include "engine/Component.h"

namespace engine {
class Runtime;
}

namespace game {

// A link button: asks the system to open the address bound to it.
class OpenInternetURL : public engine::Component {
 public:
  void ShowWebsite(std::string_view url) { Open(runtime(), url); }

  // Through the runtime's system services; without them an error line.
  // False when the address was not handed over.
  static bool Open(engine::Runtime& runtime, std::string_view url);
};

}  // namespace game
