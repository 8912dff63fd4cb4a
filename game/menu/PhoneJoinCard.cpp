/*
 * Shows where a phone can join, and hides the card's parts while joining is off or the gate entity
 * is inactive. Start splits the join address over two labels, copies the QR modules and calls
 * Update so that visibility is right at once; after that, Update switches the parts only when the
 * wanted state differs from the current one.
 */
#include "game/menu/PhoneJoinCard.h"

#include <string>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/remote/PhoneSeats.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/ModuleGrid.h"

namespace game {

void PhoneJoinCard::SplitAddress(const std::string& url, std::string* host, std::string* path) {
  std::string rest = url;
  constexpr std::string_view kScheme = "http://";
  if (rest.rfind(kScheme, 0) == 0) rest.erase(0, kScheme.size());
  // The last slash goes before the split; otherwise "host/" would give the path "/" instead of an
  // empty one.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  const size_t slash = rest.find('/');
  *host = rest.substr(0, slash);
  *path = slash == std::string::npos ? std::string() : rest.substr(slash);
}

void PhoneJoinCard::Start() {
  // Remembered because a Ref reads as empty once its entity is gone: a gate that was set and then
  // lost hides the card, while one never set lets it show.
  hadShowWhile_ = static_cast<bool>(showWhile);
  const engine::remote::JoinInfo& join = runtime().phones().Join();
  std::string host;
  std::string path;
  SplitAddress(join.url, &host, &path);
  if (engine::TextLabel* label = hostLabel.get()) label->text = host;
  if (engine::TextLabel* label = codeLabel.get()) label->text = path;
  if (engine::ModuleGrid* grid = qrCode.get()) {
    grid->modulesPerSide = join.qrModulesPerSide;
    grid->modules = join.qrModules;
  }
  Update();
}

bool PhoneJoinCard::ShouldShow() const {
  if (!runtime().phones().Active()) return false;
  if (!hadShowWhile_) return true;
  const engine::Entity* gate = showWhile.get();
  return gate && gate->ActiveInHierarchy();
}

void PhoneJoinCard::Update() {
  engine::Entity* parts = content.get();
  const bool shown = ShouldShow();
  if (parts && parts->ActiveSelf() != shown) parts->SetActive(shown);
}

}  // namespace game
