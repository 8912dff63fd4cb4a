/*
 * Hands a web address to the runtime's system services, looked up afresh on each call; a missing
 * service is logged with the address and reported as false.
 */
#include "game/services/OpenInternetURL.h"

#include <string>

#include "engine/Runtime.h"
#include "services/system/SystemServices.h"

namespace game {

bool OpenInternetURL::Open(engine::Runtime& runtime, std::string_view url) {
  services::SystemServices* system = runtime.FindService<services::SystemServices>();
  if (!system) {
    runtime.log().Error("open url: the game has no system services to open " + std::string(url));
    return false;
  }
  return system->OpenUrl(url);
}

}  // namespace game
