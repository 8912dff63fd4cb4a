#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "game/match/ReadyButton.h"

namespace game {
namespace {

TEST(ReadyButton, FirstPressReleasesTheFrozenMatchAndTheButtonGoesAway) {
  engine::Runtime runtime;
  engine::Entity& entity = runtime.CreateEntity("ready");
  engine::Button& button = entity.AddComponent<engine::Button>();
  ReadyButton& ready = entity.AddComponent<ReadyButton>();
  button.onClick.Add([&ready] { ready.SetReady(); });
  runtime.time().SetTimeScale(0.0f);  // held after the initial spawn

  EXPECT_TRUE(button.Press());
  EXPECT_EQ(runtime.time().TimeScale(), 1.0f);
  EXPECT_TRUE(ready.readyWasSet);
  EXPECT_FALSE(entity.ActiveSelf());

  runtime.time().SetTimeScale(0.0f);  // paused later in the match
  EXPECT_FALSE(button.Press()) << "the button is gone";
  ready.SetReady();
  EXPECT_EQ(runtime.time().TimeScale(), 0.0f) << "a second call does nothing";
}

}  // namespace
}  // namespace game
