/*
 * Joins the store address at start; a press logs it, passes it to OpenInternetURL and sets a
 * preference.
 */
#include "game/services/ShowStoreWebsite.h"

#include "engine/Runtime.h"
#include "game/services/OpenInternetURL.h"
#include "services/system/SystemServices.h"

namespace game {

void ShowStoreWebsite::Start() {
  // Without system services storeURL keeps the value it already had.
  if (const services::SystemServices* system = runtime().FindService<services::SystemServices>()) {
    storeURL = system->StorePagePrefix() + system->ApplicationIdentifier();
  }
}

void ShowStoreWebsite::ShowWebsite() {
  runtime().log().Info("Rate App: " + storeURL);
  OpenInternetURL::Open(runtime(), storeURL);
  runtime().preferences().SetInt(kAlreadyRatedKey, 1);
}

}  // namespace game
