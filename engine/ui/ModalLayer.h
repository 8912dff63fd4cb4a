#pragma once

#include "engine/Component.h"

namespace engine {

// A layer over the whole screen (a question, an ad): while its entity is
// active, controls drawn below `sortingOrder` take neither the pointer nor
// the focus. Layers may be up together and go in any order: the highest
// one rules while it is up.
class ModalLayer : public Component {
 public:
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  int raisedTo_ = 0;  // the order this layer raised the floor to while up
};

}  // namespace engine
