/*
 * Checks both ways DeleteAllPreferences can wipe the stored settings. When it asks first, the
 * store stays as it is until Confirm; with askFirst off, the wipe comes by itself in the first
 * frame. Each test fills the store beforehand and then looks for the keys.
 */
#include "game/services/DeleteAllPreferences.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

void StoreSomething(engine::PreferenceStore& prefs) {
  prefs.SetInt("PlayerCount", 4);
  prefs.SetString("ColorPlayer0", "#FF4D4DFF");
  prefs.SetInt("Unlock_Arena_Mill", 1);
  prefs.SetInt("AppRateCounter", 7);
}

TEST(DeleteAllPreferences, AsksFirstAndWipesOnlyWhenThePlayerConfirms) {
  ServicesRig rig;
  StoreSomething(rig.runtime.preferences());
  int reloads = 0;
  // Builds a new question each time, because an answer ends the old one. The second of running, 50
  // frames, shows that waiting alone deletes nothing.
  auto ask = [&]() -> engine::Ref<DeleteAllPreferences> {
    DeleteAllPreferences& question = rig.runtime.CreateEntity("DeleteAllQuestion").AddComponent<DeleteAllPreferences>();
    question.afterDeleting.Add([&] { ++reloads; });
    rig.Run(1.0f);
    return question;
  };
  engine::Ref<DeleteAllPreferences> question = ask();
  EXPECT_TRUE(rig.runtime.preferences().HasKey("PlayerCount"));  // nothing happens without an answer
  question->Cancel();
  // The reference turns empty within the Cancel call, before another frame runs, so the question
  // can't be used after its answer.
  EXPECT_FALSE(question);
  rig.Run(0.1f);
  EXPECT_TRUE(rig.runtime.preferences().HasKey("Unlock_Arena_Mill"));
  EXPECT_EQ(reloads, 0);

  question = ask();
  question->Confirm();
  EXPECT_FALSE(question);
  for (const char* key : {"PlayerCount", "ColorPlayer0", "Unlock_Arena_Mill", "AppRateCounter"}) {
    EXPECT_FALSE(rig.runtime.preferences().HasKey(key)) << key;
  }
  // Both questions had a listener that counts, so 1 means that Confirm ran it and Cancel did not.
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(rig.runtime.log().CountCaptured("every stored setting was deleted"), 1u);
}

TEST(DeleteAllPreferences, WithoutAskingWipesBeforeItsFirstFrame) {
  ServicesRig rig;
  StoreSomething(rig.runtime.preferences());
  engine::Entity& e = rig.runtime.CreateEntity("DeleteAll");
  {
    // Inside the batch askFirst can be changed before the component starts. The end of the batch
    // deletes nothing yet; that takes the next frame.
    engine::Runtime::CreationBatch batch(rig.runtime);
    e.AddComponent<DeleteAllPreferences>().askFirst = false;
  }
  EXPECT_TRUE(rig.runtime.preferences().HasKey("PlayerCount"));
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_FALSE(rig.runtime.preferences().HasKey("PlayerCount"));
  EXPECT_FALSE(rig.runtime.preferences().HasKey("ColorPlayer0"));
}

}  // namespace
}  // namespace game
