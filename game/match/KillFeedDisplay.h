#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

namespace game {

// One slot of the kill feed: two images in the catcher's and the victim's
// colours and an animation that opens on "isOpen". The slot's animation has
// to clear "isOpen" again once it has played, so that the slot can open for
// the next catch.
class KillFeedDisplay : public engine::Component {
 public:
  engine::Ref<engine::Image> killerImage;  // set in the scene; not owned
  engine::Ref<engine::Image> victimImage;  // set in the scene; not owned
  // Taken from this entity before the first frame unless the scene set one.
  engine::Ref<engine::Animator> anim;

  void ShowKillFeed(int killerID, int victimID);

  void Start() override;

 private:
  void FindAnimator();
};

}  // namespace game
