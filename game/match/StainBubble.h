#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Rigidbody;
}

namespace game {

// One bubble of a caught character's paint burst: it flies off roughly along
// the character's up axis, is pulled back the other way, and leaves a stain
// where it meets a solid part of the arena ("Arena").
class StainBubble : public engine::Component {
 public:
  std::string stainTemplate;            // may be empty: the bubble then only bursts
  engine::Vec3 upDirection;             // set by the caught character before the first frame
  engine::Ref<engine::Rigidbody> myBody;  // taken before the first frame

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // Where the bubble's flight met the part's surface: the stain goes there,
  // not where the late contact finds the bubble.
  engine::Vec3 WhereItMet(const engine::Collider& part) const;
};

}  // namespace game
