/*
 * Registers templates and scenes as functions that build entities, then checks what instancing,
 * loading and searching make of them. Marker shows when Awake ran relative to the field writes,
 * and Ref variables show which entities outlive a load. Content must be registered before it is
 * named; an unknown name gives an error line and a null or false result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace engine {
namespace {

class Marker : public Component {
 public:
  int value = 0;
  // Stays at -1 until Awake runs, a value no template here sets, so a missing Awake shows up.
  int valueSeenInAwake = -1;
  void Awake() override { valueSeenInAwake = value; }
};

class Other : public Component {};

void RegisterContent(Runtime& runtime) {
  runtime.RegisterTemplate("crate", [](Runtime& rt) -> Entity& {
    Entity& root = rt.CreateEntity("crate");
    root.tag = "Crate";
    // The value is written after AddComponent returns, yet Awake is expected to see 7, so Awake
    // must not run inside AddComponent while a template is being built.
    root.AddComponent<Marker>().value = 7;
    Entity& lid = rt.CreateEntity("lid");
    lid.SetParent(&root);
    lid.transform().localPosition = {0.0f, 0.5f, 0.0f};
    lid.AddComponent<Other>();
    return root;
  });
  runtime.RegisterScene("menu", [](Runtime& rt) {
    Entity& keeper = rt.CreateEntity("keeper");
    keeper.AddComponent<Marker>().value = 1;
    rt.MarkDontDestroyOnLoad(keeper);
    rt.CreateEntity("menu only").tag = "MenuThing";
  });
  runtime.RegisterScene("level", [](Runtime& rt) {
    rt.Instantiate("crate", {2.0f, 0.0f, 0.0f});
    rt.Instantiate("crate", {-2.0f, 0.0f, 0.0f}, 90.0f);
  });
}

TEST(Scene, TemplatesInstanceByNameWithFieldsSetBeforeAwake) {
  Runtime runtime;
  RegisterContent(runtime);
  Entity* crate = runtime.Instantiate("crate", {1.0f, 2.0f, 0.0f}, 90.0f);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->GetComponent<Marker>()->valueSeenInAwake, 7);
  EXPECT_EQ(crate->transform().Position(), (Vec3{1.0f, 2.0f, 0.0f}));
  Entity* lid = crate->transform().Children().at(0);
  // The lid sits 0.5 above the crate in the crate's turned frame.
  EXPECT_NEAR(lid->transform().Position().x, 0.5f, 1e-5f);
  // The 90 degree turn takes the lid's offset (0, 0.5) to (-0.5, 0), so x is 1 - 0.5 = 0.5 and y
  // stays 2.
  EXPECT_NEAR(lid->transform().Position().y, 2.0f, 1e-5f);
  EXPECT_EQ(lid->GetComponentInParent<Marker>(), crate->GetComponent<Marker>());
  EXPECT_NE(crate->GetComponentInChildren<Other>(), nullptr);
}

TEST(Scene, UnknownTemplateOrSceneIsAnErrorLineNotACrash) {
  Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.log().StartCapture();
  EXPECT_EQ(runtime.Instantiate("nothing", {}), nullptr);
  EXPECT_FALSE(runtime.LoadScene("nowhere"));
  EXPECT_EQ(runtime.log().CapturedTexts(LogLevel::Error),
            (std::vector<std::string>{"unknown template \"nothing\"", "unknown scene \"nowhere\""}));
}

TEST(Scene, LoadingKeepsSurvivorsAndRaisesTheNotification) {
  Runtime runtime;
  RegisterContent(runtime);
  std::vector<std::string> loaded;
  // Subscribed before the first load so that "menu" is recorded too.
  runtime.sceneLoaded.Subscribe([&](const std::string& name) { loaded.push_back(name); });

  ASSERT_TRUE(runtime.LoadSceneNow("menu"));
  // Held as a Ref because it tests false once its entity is destroyed, where a raw pointer would
  // dangle after the load.
  Ref<Entity> keeper = runtime.FindByName("keeper");
  Ref<Entity> menuOnly = runtime.FindByName("menu only");
  ASSERT_TRUE(keeper && menuOnly);

  ASSERT_TRUE(runtime.LoadScene("level"));
  EXPECT_TRUE(menuOnly) << "a requested load happens at the end of the frame";
  runtime.Step(0.02f);
  EXPECT_FALSE(menuOnly);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(runtime.ActiveSceneName(), "level");
  // Indexes follow registration order from 0: menu is 0, level is 1.
  EXPECT_EQ(runtime.ActiveSceneIndex(), 1);
  EXPECT_EQ(runtime.FindWithTag("Crate").size(), 2u);
  EXPECT_EQ(loaded, (std::vector<std::string>{"menu", "level"}));
}

TEST(Scene, SearchesFindLiveActiveThingsInCreationOrder) {
  Runtime runtime;
  Entity& a = runtime.CreateEntity("a");
  Entity& b = runtime.CreateEntity("b");
  Entity& c = runtime.CreateEntity("c");
  for (Entity* e : {&a, &b, &c}) {
    e->tag = "Player";
    e->AddComponent<Marker>();
  }
  b.SetActive(false);
  // With no step in between, c is already gone from the searches below, while the deactivated b is
  // missing only from those for active things.
  runtime.Destroy(c);
  EXPECT_EQ(runtime.FindAll<Marker>(), (std::vector<Marker*>{a.GetComponent<Marker>()}));
  EXPECT_EQ(runtime.FindWithTag("Player"), (std::vector<Entity*>{&a}));
  EXPECT_EQ(runtime.FindByName("b"), nullptr);
  EXPECT_EQ(runtime.FindFirst<Marker>(), a.GetComponent<Marker>());
  // The inactive one too, never the destroyed one.
  EXPECT_EQ(runtime.FindAllIncludingInactive<Marker>(),
            (std::vector<Marker*>{a.GetComponent<Marker>(), b.GetComponent<Marker>()}));
}

TEST(Scene, EveryNewTemplateInstanceIsAnnouncedAwakeAndBeforeItsFirstFrame) {
  Runtime runtime;
  RegisterContent(runtime);
  std::vector<Entity*> announced;
  int awakeValue = -1;
  runtime.instantiated.Subscribe([&](Entity& root) {
    announced.push_back(&root);
    Marker* marker = root.GetComponent<Marker>();
    awakeValue = marker->valueSeenInAwake;
    // Set after Awake has run, so valueSeenInAwake keeps 7 while the caller of Instantiate finds 9
    // in value.
    marker->value = 9;  // as a change to the template would set it
  });
  Entity* crate = runtime.Instantiate("crate", {0.0f, 0.0f, 0.0f});
  // One announcement although the template builds two entities: the root stands for the whole
  // instance.
  EXPECT_EQ(announced, (std::vector<Entity*>{crate}));
  EXPECT_EQ(awakeValue, 7) << "awake with the template's values";
  EXPECT_EQ(crate->GetComponent<Marker>()->value, 9);
  runtime.CreateEntity("plain");
  EXPECT_EQ(announced.size(), 1u) << "entities made by hand are not instances";
}

}  // namespace
}  // namespace engine
