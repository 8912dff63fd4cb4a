/*
 * Drives the menu's service panels by pressing buttons by name and then checking what is on
 * screen, in the preferences, in the sent events and among the opened addresses. Most tests share
 * a scene that is rebuilt on each visit, so what carries over between visits is what the
 * preferences or a surviving entity hold. Time moves only when a test steps or runs the rig, which
 * is how delayed panels and videos are brought on. Services are added to the rig before the first
 * visit, and a test that leaves one out checks how the menu behaves without it.
 */
#include "game/content/ServicePanels.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/ui/UiSystem.h"
#include "game/menu/ColorManager.h"
#include "game/services/RateAppCounterCanvas.h"
#include "game/services/UnlockButtonGroupButton.h"
#include "game/services/UnlockableButton.h"
#include "tests/game/services/ServicesRig.h"

namespace game::content {
namespace {

// Presses the active button of that name, as a player would; false when
// there is none or it does not take the press.
bool Press(engine::Runtime& rt, const char* name) {
  // A hidden entity is not found by name, so a null result in these tests means hidden or
  // destroyed, not necessarily never built.
  engine::Entity* e = rt.FindByName(name);
  engine::Button* button = e ? e->GetComponent<engine::Button>() : nullptr;
  return button && button->Press();
}

// A menu scene with the services' panels; the test adds what it needs.
struct ServiceMenu {
  // The scene builder keeps `this`, so the menu must stay at its address and outlive any load of
  // the scene. Templates are registered first because panels are made from them later.
  explicit ServiceMenu(ServicesRig& rig) : rig(rig) {
    RegisterServiceTemplates(rig.runtime);
    rig.runtime.RegisterScene("ServiceMenu", [this](engine::Runtime& rt) {
      // The builder runs on each visit. Without this the list would keep pointers to items of the
      // scene that was just unloaded.
      items.clear();
      BuildAdFronts(rt);
      BuildRatingPrompt(rt, 600);
      // Built before the service buttons, which take the panel as an argument.
      engine::Entity& feedback = BuildFeedbackPanel(rt, 600);
      BuildServiceButtons(rt, nullptr, feedback, {790.0f, 1005.0f}, {240.0f, 0.0f}, {220.0f, 84.0f}, 30);
      BuildInfoPanel(rt, "Update_Topic", "New: the mill", "Five arenas to play in", 600);
      // Each key names the preference that stores the unlock, so "Arena_Mill" set to 1 is an
      // unlocked item.
      for (const char* key : {"Arena_Mill", "Arena_Lifts"}) {
        engine::Entity& item = rt.CreateEntity(std::string("Item ") + key);
        item.AddComponent<engine::Button>();
        items.push_back(&LockItem(rt, item, key, {100.0f, 100.0f}, 40));
      }
      // The group button works on the items listed so far, so it has to come after the loop that
      // fills them.
      group = &BuildUnlockGroupButton(rt, nullptr, items, {960.0f, 200.0f}, {620.0f, 110.0f}, "Unlock an arena",
                                      "Every arena is unlocked", 30);
      engine::Entity& online = rt.CreateEntity("OnlineButton");
      online.AddComponent<engine::Button>();
      BuildOnlineSwitch(rt, {&online});
    });
  }
  // One load and one frame, so that the new scene's components have started before a test looks at
  // them. The rating prompt counts these visits.
  void Visit() {
    rig.runtime.LoadSceneNow("ServiceMenu");
    rig.runtime.Step(ServicesRig::kFrame);
  }

  // The rig owns the runtime and must outlive the menu. The pointers in `items` and `group` hold
  // until the next load.
  ServicesRig& rig;
  std::vector<UnlockableButton*> items;
  UnlockButtonGroupButton* group = nullptr;
};

// Visits 1 to 3 show nothing and visit 4 shows the prompt. After "later" the next nine, 5 to 13,
// stay quiet and visit 14 asks again. Rating then stores both of its keys and opens the store
// page.
TEST(ServicePanels, TheRatingPromptComesOnTheFourthVisitAndItsButtonsAnswerIt) {
  ServicesRig rig;
  rig.AddDesktop();
  ServiceMenu menu(rig);
  for (int visit = 1; visit <= 3; ++visit) {
    menu.Visit();
    EXPECT_EQ(rig.runtime.FindByName("RatePanel"), nullptr);
  }
  menu.Visit();
  ASSERT_NE(rig.runtime.FindByName("RatePanel"), nullptr);
  EXPECT_TRUE(Press(rig.runtime, "LaterButton"));
  EXPECT_EQ(rig.runtime.FindByName("RatePanel"), nullptr);
  EXPECT_EQ(rig.runtime.preferences().GetInt("RateAppLater", 0), 1);
  for (int visit = 1; visit <= 9; ++visit) menu.Visit();
  EXPECT_EQ(rig.runtime.FindByName("RatePanel"), nullptr);
  menu.Visit();
  EXPECT_TRUE(Press(rig.runtime, "RateButton"));
  EXPECT_EQ(rig.runtime.preferences().GetInt("AppWasRated", 0), 1);
  EXPECT_EQ(rig.runtime.preferences().GetInt("AppAlreadyRated", 0), 1);
  EXPECT_EQ(rig.OpenedUrls(), std::vector<std::string>{"https://store.example/store/apps/details?id=com.brambleroot.gravitag"});
}

TEST(ServicePanels, TheFeedbackPanelSendsThePickedAnswerAndOpensTheMail) {
  ServicesRig rig;
  rig.AddAnalytics();
  rig.AddDesktop();
  ServiceMenu menu(rig);
  menu.Visit();
  EXPECT_EQ(rig.runtime.FindByName("FeedbackPanel"), nullptr);
  ASSERT_TRUE(Press(rig.runtime, "FeedbackButton"));
  ASSERT_NE(rig.runtime.FindByName("FeedbackPanel"), nullptr);
  EXPECT_TRUE(Press(rig.runtime, "SendButton"));  // nothing picked: nothing sent
  EXPECT_TRUE(rig.Events().empty());
  std::vector<engine::Button*> answers;
  // The answers share one name, so a search by name could reach only one of them. They are
  // gathered from all buttons instead, and index 3 is the one whose text appears in the event.
  for (engine::Button* b : rig.runtime.FindAll<engine::Button>()) {
    if (b->entity().name == "AnswerButton") answers.push_back(b);
  }
  ASSERT_EQ(answers.size(), 6u);
  answers[3]->Press();
  EXPECT_TRUE(Press(rig.runtime, "SendButton"));
  const std::vector<services::AnalyticsRecord> events = rig.Events();
  // The earlier send without an answer left no event, so this single record comes from the second
  // press.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "Feedback");
  EXPECT_EQ(events[0].values, (services::AnalyticsValues{{"FeedbackText", std::string("Online needs work")}}));
  EXPECT_TRUE(Press(rig.runtime, "MailButton"));
  EXPECT_EQ(rig.OpenedUrls(), std::vector<std::string>{"mailto:feedback@brambleroot.example?subject=Gravitag%20Feedback&body="
                                                       "Hello%20Brambleroot%20Studios."});
  EXPECT_TRUE(Press(rig.runtime, "CloseButton"));
  EXPECT_EQ(rig.runtime.FindByName("FeedbackPanel"), nullptr);
}

// Each round watches one video to its end, closes the card and expects exactly one more arena.
// After two rounds nothing is left to unlock and the group button gives way to a notice.
TEST(ServicePanels, WatchedVideosUnlockTheArenasOneByOne) {
  ServicesRig rig;
  rig.AddAds();
  ServiceMenu menu(rig);
  menu.Visit();
  auto label = [&] { return menu.group->entity().GetComponentInChildren<engine::TextLabel>()->text; };
  // Right after the visit no video is ready yet, so the button says so and refuses the press.
  EXPECT_EQ(label(), "Video currently not available");
  EXPECT_FALSE(Press(rig.runtime, "UnlockGroupButton"));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // Just over a second brings a video, and the label changes with it.
    rig.Run(1.1f);
    EXPECT_EQ(label(), "Unlock an arena");
    ASSERT_TRUE(Press(rig.runtime, "UnlockGroupButton"));
    ASSERT_NE(rig.ads->OpenCard(), nullptr);
    // The card has to run for a while before it is closed. After 6.1 s its close button must
    // accept the press, and the 0.3 s that follow let the reward arrive.
    rig.Run(6.1f);
    ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
    rig.Run(0.3f);
    // One item is open after round 1 and both after round 2. For each, the flag, the button's
    // state and the stored preference must agree, since the next visit has only the preference to
    // go by.
    int unlocked = 0;
    for (UnlockableButton* item : menu.items) {
      unlocked += item->isUnlocked ? 1 : 0;
      EXPECT_EQ(item->entity().GetComponent<engine::Button>()->interactable, item->isUnlocked);
      EXPECT_EQ(rig.runtime.preferences().GetInt(item->unlockableStringID, 0), item->isUnlocked ? 1 : 0);
    }
    EXPECT_EQ(unlocked, round);
  }
  EXPECT_EQ(rig.runtime.FindByName("UnlockGroupButton"), nullptr);
  ASSERT_NE(rig.runtime.FindByName("EverythingUnlocked"), nullptr);
  EXPECT_EQ(rig.runtime.FindByName("Lock"), nullptr);
  // The next visit starts with everything unlocked.
  menu.Visit();
  EXPECT_EQ(rig.runtime.FindByName("UnlockGroupButton"), nullptr);
  EXPECT_TRUE(menu.items[0]->isUnlocked && menu.items[1]->isUnlocked);
}

// Runs the question twice, first answered with keep and then with delete, so that the same stored
// value is seen to survive the one and vanish with the other.
TEST(ServicePanels, ResettingEverythingAsksFirstAndShowsTheDefaultsAfterwards) {
  ServicesRig rig;
  ServiceMenu menu(rig);
  ColorManager& colours = rig.runtime.CreateEntity("ColorManager").AddComponent<ColorManager>();
  colours.originalColors = {{1.0f, 0.3f, 0.3f, 1.0f}};
  colours.playerColors = {{0.1f, 0.9f, 0.1f, 1.0f}};  // the player's own
  // The manager must survive scene loads. Otherwise the visit below would destroy it and leave
  // `colours` dangling.
  rig.runtime.MarkDontDestroyOnLoad(colours.entity());
  menu.Visit();
  // Written straight to the preferences after the visit, as a mark that shows whether a reset took
  // place.
  rig.runtime.preferences().SetInt("Arena_Mill", 1);
  ASSERT_TRUE(Press(rig.runtime, "DeleteAllButton"));
  // The question is opened by the press and can be answered after the next frame. The same step
  // follows each press that opens or closes it.
  rig.runtime.Step(ServicesRig::kFrame);
  ASSERT_TRUE(Press(rig.runtime, "KeepButton"));
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_EQ(rig.runtime.FindByName(kDeleteAllQuestionTemplate), nullptr);
  EXPECT_EQ(rig.runtime.preferences().GetInt("Arena_Mill", 0), 1);
  ASSERT_TRUE(Press(rig.runtime, "DeleteAllButton"));
  rig.runtime.Step(ServicesRig::kFrame);
  ASSERT_TRUE(Press(rig.runtime, "DeleteButton"));
  // Colours and preferences are reset within the press itself, before another frame runs.
  EXPECT_EQ(colours.playerColors[0], colours.originalColors[0]);
  EXPECT_FALSE(rig.runtime.preferences().HasKey("Arena_Mill"));
  EXPECT_FALSE(rig.runtime.preferences().HasKey("AppRateCounter"));
  rig.runtime.Step(ServicesRig::kFrame);  // the menu loads again
  rig.runtime.Step(ServicesRig::kFrame);
  // The counter was deleted and the menu has loaded once since then, so it reads 1, as on a first
  // visit.
  EXPECT_EQ(rig.runtime.preferences().GetInt("AppRateCounter", 0), 1);
}

TEST(ServicePanels, TheOnlineEntryTheNewsAndThePlatformBadgesShowWhenTheyShould) {
  // With no remote settings the online entry appears after a delay, and with OnlineModeActive set
  // to false it stays hidden. The news and the badges behave alike in both cases.
  for (const bool remoteOff : {false, true}) {
    SCOPED_TRACE(remoteOff ? "remote off" : "no remote settings");
    ServicesRig rig;
    if (remoteOff) rig.AddRemoteSettings(R"({"OnlineModeActive": false})");
    ServiceMenu menu(rig);
    menu.Visit();
    // The entry starts hidden in both cases. The run of 1.1 s passes the moment at which the
    // switch decides.
    EXPECT_EQ(rig.runtime.FindByName("OnlineButton"), nullptr);
    rig.Run(1.1f);
    EXPECT_EQ(rig.runtime.FindByName("OnlineButton") != nullptr, !remoteOff);
    EXPECT_EQ(rig.runtime.FindByName("AppStoreBadge"), nullptr);
    EXPECT_EQ(rig.runtime.FindByName("GooglePlayBadge"), nullptr);
    ASSERT_NE(rig.runtime.FindByName("StoreButton"), nullptr);

    EXPECT_EQ(rig.runtime.FindByName("OkButton"), nullptr);
    // With the 1.1 s above this makes 5.1 s after the visit, by which time the news panel is up.
    rig.Run(4.0f);
    // Without system services the game knows no news page to link to.
    EXPECT_EQ(rig.runtime.FindByName("ReadMoreButton"), nullptr);
    ASSERT_TRUE(Press(rig.runtime, "OkButton"));
    rig.runtime.Step(ServicesRig::kFrame);
    EXPECT_EQ(rig.runtime.FindByName("OkButton"), nullptr);
    // A closed news item does not come back: 6 s is longer than the panel took to appear on the
    // first visit.
    menu.Visit();
    rig.Run(6.0f);
    EXPECT_EQ(rig.runtime.FindByName("OkButton"), nullptr);
  }
}

TEST(ServicePanels, TheNewsPanelsReadMoreOpensTheNewsPageAndLeavesThePanelUp) {
  ServicesRig rig;
  rig.AddDesktop();
  ServiceMenu menu(rig);
  menu.Visit();
  rig.Run(5.1f);
  ASSERT_TRUE(Press(rig.runtime, "ReadMoreButton"));
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_NE(rig.runtime.FindByName("OkButton"), nullptr);
  // Compared with the default settings' own address, so the test follows when that default
  // changes.
  EXPECT_EQ(rig.OpenedUrls(), std::vector<std::string>{services::DesktopSettings{}.newsPage});
}

// The input floor is the drawing order below which presses are ignored. It follows the topmost
// open panel: none at first, 450 with the services open, 500 with the feedback on top, and 450
// again once that closes.
TEST(ServicePanels, TheServicesPanelHoldsTheServiceButtonsAndTheFeedbackPanelOpensOverIt) {
  ServicesRig rig;
  RegisterServiceTemplates(rig.runtime);
  engine::Entity* feedback = nullptr;
  engine::Entity* services = nullptr;
  // The builder writes to the test's own locals, so the pointers are set by the load that follows.
  // Feedback comes first because the services panel needs it.
  rig.runtime.RegisterScene("More", [&](engine::Runtime& rt) {
    feedback = &BuildFeedbackPanel(rt, 500);
    services = &BuildServicesPanel(rt, *feedback, 450);
  });
  rig.runtime.LoadSceneNow("More");
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_EQ(rig.runtime.FindByName("FeedbackButton"), nullptr) << "hidden until it is opened";
  EXPECT_EQ(rig.runtime.ui().InputFloor(), engine::UiSystem::kNoInputFloor);

  services->SetActive(true);
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_EQ(rig.runtime.ui().InputFloor(), 450);
  for (const char* name : {"StoreButton", "DeleteAllButton"}) EXPECT_NE(rig.runtime.FindByName(name), nullptr) << name;
  ASSERT_TRUE(Press(rig.runtime, "FeedbackButton"));
  EXPECT_TRUE(feedback->ActiveSelf());
  EXPECT_EQ(rig.runtime.ui().InputFloor(), 500) << "the feedback panel over the services";
  // The floor drops at once, without a frame in between.
  feedback->SetActive(false);
  EXPECT_EQ(rig.runtime.ui().InputFloor(), 450) << "back to the services";
}

}  // namespace
}  // namespace game::content
