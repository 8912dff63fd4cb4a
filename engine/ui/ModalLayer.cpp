#include "engine/ui/ModalLayer.h"

#include "engine/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void ModalLayer::OnEnable() {
  // Kept, so a change of sortingOrder while up still lowers the same floor.
  raisedTo_ = sortingOrder;
  runtime().ui().AddLayerFloor(raisedTo_);
}

void ModalLayer::OnDisable() { runtime().ui().RemoveLayerFloor(raisedTo_); }

}  // namespace engine
