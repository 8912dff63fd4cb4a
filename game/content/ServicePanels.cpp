/*
 * Assembles the menu's ad, unlock, rating, feedback, news and online-play pieces out of the
 * overlay helpers and wires their buttons to the service components. The full-screen panels share
 * one base: a modal shade at the given order, a plate one above it, and texts and buttons from two
 * above. Button callbacks reach their targets through engine::Ref handles that are tested first,
 * so a press after the target is gone does nothing; two callbacks also keep a reference to the
 * runtime, which must outlive them. A feedback panel has to exist before the service buttons that
 * open it, and the delete question's template must be registered before its button is pressed.
 */
#include "game/content/ServicePanels.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalLayer.h"
#include "game/behaviours/AnimationManager.h"
#include "game/content/Audio.h"
#include "game/content/OpenCloseAnimator.h"
#include "game/content/Overlay.h"
#include "game/menu/ColorManager.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsSendFeedback.h"
#include "game/services/DeleteAllPreferences.h"
#include "game/services/DisableButtonIfNotIOS.h"
#include "game/services/DisableIfNotAndroid.h"
#include "game/services/OpenInternetURL.h"
#include "game/services/RateAppCounterCanvas.h"
#include "game/services/RemoteOnlineModeActive.h"
#include "game/services/RewardedVideoButton.h"
#include "game/services/SendMeEmail.h"
#include "game/services/ShowStoreWebsite.h"
#include "game/services/UnlockButtonGroupButton.h"
#include "game/services/UnlockHelper.h"
#include "game/services/UnlockableButton.h"
#include "game/services/UpdateInfoPanel.h"
#include "game/services/VideoAdsManager.h"
#include "services/system/SystemServices.h"

namespace game::content {

namespace {

using engine::Color;
using engine::Vec2;

using overlay::kScreenHeight;
using overlay::kScreenWidth;
const Vec2 kCentre{kScreenWidth / 2, kScreenHeight / 2};

// Text sizes in points; 3 % of the reference height is 32.4 points.
constexpr float kTitlePoints = 80.0f;
constexpr float kBodyPoints = 44.0f;
constexpr float kButtonPoints = 46.0f;
constexpr float kSmallPoints = 36.0f;
// The row of service buttons squeezes between the title and the sound.
constexpr float kServiceButtonPoints = 32.0f;
// Panels with two such buttons centre them at x 740 and 1180: the left one ends at 940 and the
// right one starts at 980, a gap of 40 points evenly about the middle, 960.
const Vec2 kWideButton{400.0f, 110.0f};

const Color kShade{0.0f, 0.0f, 0.02f, 0.72f};
const Color kPlate{0.09f, 0.10f, 0.15f, 0.96f};
const Color kButton{0.20f, 0.23f, 0.34f, 1.0f};
const Color kAccent{0.16f, 0.62f, 0.36f, 1.0f};
const Color kVideo{0.85f, 0.45f, 0.12f, 1.0f};
const Color kDanger{0.72f, 0.20f, 0.20f, 1.0f};
const Color kGold{1.0f, 0.80f, 0.25f, 1.0f};
const Color kHint{0.70f, 0.74f, 0.84f, 1.0f};

// A keyboard or a pad lands on a panel's harmless answer first.
constexpr int kSafeChoiceFocus = 20;

// The ad units and placements of the house ads.
constexpr const char* kInterstitialUnit = "house-interstitial";
constexpr const char* kRewardedUnit = "house-rewarded";

using overlay::ButtonLook;
using overlay::Label;
using overlay::Node;
using overlay::Plate;
namespace anchors = engine::anchors;

// Deduces the type, so a handle can be made right inside a lambda's capture or a braced list.
template <class T>
engine::Ref<T> RefTo(T& target) {
  return engine::Ref<T>(&target);
}

// Fields of ButtonLook not set here keep their own defaults.
ButtonLook Look(Vec2 size, Color color, int order, float points = kButtonPoints) {
  ButtonLook look;
  look.size = size;
  look.color = color;
  look.order = order;
  look.textPoints = points;
  return look;
}

// A button centred on `at` that keeps its place to the anchor.
engine::Entity& TextButton(engine::Runtime& rt, const char* name, engine::Entity* parent, Vec2 at, Vec2 size,
                           const std::string& text, Color color, int order, std::function<void()> onPress,
                           float points = kButtonPoints, Vec2 anchor = anchors::kCenter) {
  // The overlay helper takes the anchor before the text, unlike this wrapper. Callers use the
  // returned entity's engine::Button without a null check, so the helper must go on putting one on
  // that entity.
  return overlay::TextButton(rt, name, parent, at, anchor, text, Look(size, color, order, points), std::move(onPress));
}

engine::TextLabel& CentredLabel(engine::Entity& e, Vec2 at, float points, const std::string& text, int order) {
  return Label(e, at, anchors::kCenter, points, text, order);
}

// A panel over the whole screen: a shade that takes the presses that miss
// the panel, and the panel's plate.
engine::Entity& Panel(engine::Runtime& rt, const char* name, Vec2 size, int order) {
  // The panel starts as an entity without a parent and is active on return. Each builder decides
  // how it is hidden, and BuildInfoPanel moves it under a root of its own.
  engine::Entity& root = Node(rt, name);
  // Nothing beneath takes the pointer or the focus while the panel is up.
  root.AddComponent<engine::ModalLayer>().sortingOrder = order;
  // Four times the reference screen, 7680 by 4320 points about the centre, so the shade still
  // reaches the edges on window shapes other than 16:9. The corners are squared as it is a
  // backdrop, not a card.
  Plate(root, kCentre, {kScreenWidth * 4, kScreenHeight * 4}, anchors::kCenter, kShade, order).cornerPoints = 0.0f;
  // No handler is bound: the button is there to take the press and do nothing with it. Its
  // negative priority ranks it below the panel's harmless answer, which has kSafeChoiceFocus.
  root.AddComponent<engine::Button>().focusPriority = -1;
  Plate(Node(rt, "Plate", &root), kCentre, size, anchors::kCenter, kPlate, order + 1).cornerPoints = 40.0f;
  return root;
}

// The result holds a handle and no reference, so it can be copied into other callbacks, as the
// rating prompt does, and may outlive the entity.
std::function<void()> Hide(engine::Entity& e) {
  return [handle = RefTo(e)] {
    if (handle) handle->SetActive(false);
  };
}

// Runs once for each instance of the template. A template builder is given no drawing order, hence
// the fixed one. The buttons only call Confirm() or Cancel(); the work that follows the deletion
// hangs on afterDeleting.
engine::Entity& BuildDeleteAllQuestion(engine::Runtime& rt) {
  constexpr int kOrder = 700;
  engine::Entity& root = Panel(rt, kDeleteAllQuestionTemplate, {1300.0f, 520.0f}, kOrder);
  auto& question = root.AddComponent<DeleteAllPreferences>();
  // The registries that outlive the scene take their factory values, and
  // the menu loads again to show the defaults at once.
  question.afterDeleting.Add([&rt] {
    // The colours are reset before the scene loads, so the menu that comes up reads the factory
    // values and not those still held in memory. A run without a ColorManager skips this step and
    // still reloads.
    if (ColorManager* colours = ColorManager::instance.get()) colours->ResetColors();
    rt.LoadScene(rt.ActiveSceneName());
  });
  CentredLabel(Node(rt, "Title", &root), {960.0f, 680.0f}, kTitlePoints, "Delete every setting?", kOrder + 2);
  CentredLabel(Node(rt, "Text", &root), {960.0f, 580.0f}, kBodyPoints, "Players, colours, arenas, unlocks and sound", kOrder + 2);
  CentredLabel(Node(rt, "Text", &root), {960.0f, 525.0f}, kBodyPoints, "go back to how they were at the first start.", kOrder + 2);
  auto handle = RefTo(question);
  TextButton(rt, "DeleteButton", &root, {740.0f, 400.0f}, kWideButton, "Delete all", kDanger, kOrder + 2, [handle] {
    if (handle) handle->Confirm();
  });
  TextButton(rt, "KeepButton", &root, {1180.0f, 400.0f}, kWideButton, "Keep them", kAccent, kOrder + 2, [handle] {
    if (handle) handle->Cancel();
  }).GetComponent<engine::Button>()->focusPriority = kSafeChoiceFocus;
  return root;
}

}  // namespace

// Must have run before "Reset all" from BuildServiceButtons can be pressed, since that press
// instantiates the template by this name.
void RegisterServiceTemplates(engine::Runtime& runtime) {
  runtime.RegisterTemplate(kDeleteAllQuestionTemplate, [](engine::Runtime& rt) -> engine::Entity& { return BuildDeleteAllQuestion(rt); });
}

void BuildAdFronts(engine::Runtime& rt) {
  auto& ads = Node(rt, "AdsManager").AddComponent<AdsManager>();
  ads.interstitialID = kInterstitialUnit;
  ads.rewardedVideoID = kRewardedUnit;
  Node(rt, "VideoAdsManager").AddComponent<VideoAdsManager>();
}

// The padlock is a child of the item, so it comes and goes with it, while the UnlockableButton
// sits on the item itself and is handed the padlock to switch. The drawing uses three orders, from
// `order` to `order` + 2.
UnlockableButton& LockItem(engine::Runtime& rt, engine::Entity& item, const std::string& key, Vec2 lockAt, int order) {
  // A padlock drawn from shapes: the shackle's ring over a gold body.
  engine::Entity& lock = Node(rt, "Lock", &item);
  Plate(lock, lockAt, {56.0f, 56.0f}, anchors::kCenter, {0.05f, 0.05f, 0.08f, 0.85f}, order);
  engine::Image& shackle = Plate(Node(rt, "Shackle", &lock), lockAt + Vec2{0.0f, 12.0f}, {30.0f, 30.0f}, anchors::kCenter, kGold, order + 1);
  shackle.image = "ring";
  // The body covers the foot of the ring, which makes it look like a shackle: the ring spans -3 to
  // 27 points about `lockAt` and the body -19 to 7, so the ring's lowest 10 points are hidden.
  // Both fit in the dark square's 28 points either way.
  Plate(Node(rt, "Body", &lock), lockAt + Vec2{0.0f, -6.0f}, {36.0f, 26.0f}, anchors::kCenter, kGold, order + 2);
  auto& unlockable = item.AddComponent<UnlockableButton>();
  unlockable.unlockableStringID = key;
  unlockable.unlockedFromStart = false;
  unlockable.unlockButtonObject = lock;
  return unlockable;
}

// Ties three components together on one button: the group knows which items it may unlock,
// RewardedVideoButton plays the video and sets the caption, and the UnlockHelper hands out the
// reward to whichever group was made current last.
UnlockButtonGroupButton& BuildUnlockGroupButton(engine::Runtime& rt, engine::Entity* parent,
                                                const std::vector<UnlockableButton*>& items, Vec2 at, Vec2 size,
                                                const std::string& text, const std::string& doneText, int order) {
  // Several group buttons share one helper; the first one built creates it. This is why a press
  // has to name its group before the video starts.
  UnlockHelper* helper = rt.FindFirst<UnlockHelper>();
  if (!helper) helper = &Node(rt, "UnlockHelper").AddComponent<UnlockHelper>();

  // The text sits right of the play sign, which keeps the button's left end.
  constexpr float kSignPoints = 40.0f;
  // The sign starts 24 points in from the left edge: on a button 400 wide its centre is 156 left
  // of the middle, so it spans 24 to 64 points from that edge.
  const Vec2 signAt = at + Vec2{-size.x / 2 + 24.0f + kSignPoints / 2, 0.0f};
  // Both of its texts fit beside the sign: the game's bold face is about
  // at most 0.7 of its size wide a letter.
  const size_t longest = std::max(text.size(), std::string_view(RewardedVideoButton::kNotAvailableText).size());
  // The width left for text is the button's less the sign and three gaps of 24 points. On a button
  // 600 wide that is 488 points, so a longest text of 29 letters gets 488 / 20.3, about 24 points,
  // while a short one stops at kSmallPoints. The button must be wider than 112 points for any text
  // to fit.
  const float points = std::min(kSmallPoints, (size.x - 3.0f * 24.0f - kSignPoints) / (0.7f * static_cast<float>(longest)));
  // Built without text or handler: RewardedVideoButton is given the caption and its text below,
  // and the press needs the group component, which can only be added once this entity exists.
  engine::Entity& e = TextButton(rt, "UnlockGroupButton", parent, at, size, "", kVideo, order, nullptr, points);
  engine::TextLabel& caption = *e.GetComponentInChildren<engine::TextLabel>();
  // Moves the caption 32 points right of the button's middle, which is the centre of the space
  // between the gap after the sign and the gap at the right edge.
  caption.entity().transform().SetPosition(engine::Vec3{at + Vec2{(24.0f + kSignPoints) / 2, 0.0f}});
  auto& group = e.AddComponent<UnlockButtonGroupButton>();
  for (UnlockableButton* item : items) group.unlockableButtons.emplace_back(item);
  // The group becomes the current one before the video button's own press
  // (bound before its first frame) plays the video.
  e.GetComponent<engine::Button>()->onClick.Add([handle = RefTo(group)] {
    if (handle) handle->SetMeAsCurrentButtonGroup();
  });
  auto& video = e.AddComponent<RewardedVideoButton>();
  video.availableText = text;
  video.optionalVideoReadyTextLabel = caption;
  engine::Ref<UnlockHelper> reward = RefTo(*helper);
  video.videoCompletedEvents.Add([reward] {
    if (reward) reward->UnlockOneItemOnCurrentButtonGroup();
  });
  // Added after the unlocking listener, so the refresh is asked for once the new unlock has been
  // made.
  video.videoCompletedEvents.Add([reward] {
    if (reward) reward->UpdateAllUnlockableButtons();
  });
  // A small play sign beside the text, dimmed while no video is ready.
  engine::Image& play = Plate(Node(rt, "PlaySign", &e), signAt, {kSignPoints, kSignPoints}, anchors::kCenter, Color::White(), order + 1);
  play.image = engine::ShapeAtlas::kPlay;
  video.optionalImageSymbol = play;

  // A child of `parent` and not of the button, so it can show in the button's place while the
  // button itself is hidden. It starts hidden, and the group is handed it below.
  engine::Entity& done = Node(rt, "EverythingUnlocked", parent);
  CentredLabel(done, at, kSmallPoints, doneText, order + 1).color = kHint;
  done.SetActive(false);
  group.optionalAlternativeObject = done;
  return group;
}

// Builds the hidden panel first, then the counter that opens it. "Rate now" and "Later" each tell
// the counter what was chosen and then hide the panel.
RateAppCounterCanvas& BuildRatingPrompt(engine::Runtime& rt, int order) {
  engine::Entity& panel = Panel(rt, "RatePanel", {1100.0f, 560.0f}, order);
  CentredLabel(Node(rt, "Title", &panel), {960.0f, 700.0f}, kTitlePoints, "Enjoying Gravitag?", order + 2);
  CentredLabel(Node(rt, "Text", &panel), {960.0f, 600.0f}, kBodyPoints, "A rating in the store helps us", order + 2);
  CentredLabel(Node(rt, "Text", &panel), {960.0f, 545.0f}, kBodyPoints, "make more arenas and modes.", order + 2);
  // Five stars.
  for (int star = 0; star < 5; ++star) {
    // The centres run 800, 880, 960, 1040 and 1120, so the row is even about the middle of the
    // screen, with 4 points between stars 76 wide.
    const Vec2 at{800.0f + 80.0f * static_cast<float>(star), 460.0f};
    Plate(Node(rt, "Star", &panel), at, {76.0f, 76.0f}, anchors::kCenter, kGold, order + 2).image = "spark";
  }
  // The counter has an entity of its own, as the panel starts inactive and a component on it could
  // not run to open it.
  auto& counter = Node(rt, "RateAppCounterCanvas").AddComponent<RateAppCounterCanvas>();
  counter.panelToActivate = panel;
  auto handle = RefTo(counter);
  // The handler is added afterwards because it needs the ShowStoreWebsite component, which goes on
  // this same button.
  engine::Entity& rate = TextButton(rt, "RateButton", &panel, {740.0f, 340.0f}, kWideButton, "Rate now", kAccent, order + 2, nullptr);
  auto& store = rate.AddComponent<ShowStoreWebsite>();
  rate.GetComponent<engine::Button>()->onClick.Add([handle, page = RefTo(store), hide = Hide(panel)] {
    if (page) page->ShowWebsite();
    if (handle) handle->SetAppWasRatedTrue();
    hide();
  });
  TextButton(rt, "LaterButton", &panel, {1180.0f, 340.0f}, kWideButton, "Later", kButton, order + 2, [handle, hide = Hide(panel)] {
    if (handle) handle->ResetAppRateCounter();
    hide();
  }).GetComponent<engine::Button>()->focusPriority = kSafeChoiceFocus;
  panel.SetActive(false);
  return counter;
}

// The gold label is the panel's only store of the chosen answer: an answer button writes it, and
// "Send" checks it, has it reported and empties it.
engine::Entity& BuildFeedbackPanel(engine::Runtime& rt, int order) {
  engine::Entity& panel = Panel(rt, "FeedbackPanel", {1360.0f, 840.0f}, order);
  CentredLabel(Node(rt, "Title", &panel), {960.0f, 860.0f}, kTitlePoints, "Tell us what you think", order + 2);
  engine::TextLabel& hint = CentredLabel(Node(rt, "Hint", &panel), {960.0f, 775.0f}, kSmallPoints, "Pick an answer, then send it.", order + 2);
  hint.color = kHint;
  // The text the player chose, which "Send" reports.
  engine::TextLabel& text = CentredLabel(Node(rt, "FeedbackText", &panel), {960.0f, 330.0f}, kBodyPoints, "", order + 2);
  text.color = kGold;
  auto& send = panel.AddComponent<AnalyticsSendFeedback>();
  send.feedbackTextLabel = text;
  auto& mail = panel.AddComponent<SendMeEmail>();
  mail.mailSubject = "Gravitag Feedback";

  static const char* const kAnswers[] = {"I love it!", "Too hard", "Too easy", "Online needs work", "More arenas, please",
                                         "More modes, please"};
  for (size_t i = 0; i < std::size(kAnswers); ++i) {
    // Two columns and three rows, filled left to right: answer 3 has column 1 and row 1, so it
    // lands at x 1275, y 540. Buttons 600 wide on centres 630 apart leave 30 points between the
    // columns.
    const Vec2 at{645.0f + 630.0f * static_cast<float>(i % 2), 660.0f - 120.0f * static_cast<float>(i / 2)};
    TextButton(
        rt, "AnswerButton", &panel, at, {600.0f, 100.0f}, kAnswers[i], kButton, order + 2,
        [label = RefTo(text), answer = std::string(kAnswers[i])] {
          if (label) label->text = answer;
        },
        kBodyPoints);
  }
  TextButton(rt, "SendButton", &panel, {560.0f, 215.0f}, {340.0f, 100.0f}, "Send", kAccent, order + 2,
             [handle = RefTo(send), label = RefTo(text), note = RefTo(hint)] {
               // An empty label means nothing has been picked since the last sending, so the press
               // is ignored.
               if (!handle || !label || label->text.empty()) return;
               handle->SendAnalyticsFeedback();
               // Cleared only after the report, which takes its text from this label. Clearing
               // also keeps a second press from sending the same answer again.
               label->text.clear();
               if (note) note->text = "Thank you! Sent.";
             });
  TextButton(rt, "MailButton", &panel, {960.0f, 215.0f}, {400.0f, 100.0f}, "Write a mail", kButton, order + 2,
             [handle = RefTo(mail)] {
               if (handle) handle->SendMail();
             });
  TextButton(rt, "CloseButton", &panel, {1360.0f, 215.0f}, {340.0f, 100.0f}, "Close", kButton, order + 2, Hide(panel))
      .GetComponent<engine::Button>()
      ->focusPriority = kSafeChoiceFocus;
  panel.SetActive(false);
  return panel;
}

// The root stays active and carries the animator and the controllers, while everything visible
// hangs under "Content", which the animator shows and hides. Putting the controllers on the
// content would stop them while the panel is closed.
engine::Entity& BuildInfoPanel(engine::Runtime& rt, const std::string& key, const std::string& title, const std::string& text,
                               int order) {
  engine::Entity& root = Node(rt, "InfoPanel");
  engine::Entity& content = Panel(rt, "Content", {1100.0f, 520.0f}, order);
  content.SetParent(&root);
  CentredLabel(Node(rt, "Title", &content), {960.0f, 680.0f}, kTitlePoints, title, order + 2);
  // A line each, from the top of the space between the title and the button.
  float lineY = 590.0f;
  // A missing '\n' gives npos, which is clamped to the text's end; `from` then becomes size + 1
  // and ends the loop. "a\nb" gives "a" for 0 to 1 and "b" for 2 to 3, then stops at 4. An empty
  // text still makes one empty label.
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find('\n', from), text.size());
    CentredLabel(Node(rt, "Text", &content), {960.0f, lineY}, kBodyPoints, text.substr(from, end - from), order + 2);
    // Three lines stand at 590, 534 and 478. A fourth would be at 422, inside the buttons, which
    // reach up to 455.
    lineY -= 56.0f;
    from = end + 1;
  }
  OpenCloseAnimator(root, {RefTo(content)}, {});
  auto& panel = root.AddComponent<AnimationManager>();
  // "Read more" opens the news on the web, where the game knows its page.
  const services::SystemServices* system = rt.FindService<services::SystemServices>();
  // Without the service the page counts as unknown, the same as an empty one: there is no "Read
  // more", and "OK" takes the middle.
  const std::string newsPage = system ? system->NewsPage() : std::string();
  const Vec2 okAt = newsPage.empty() ? Vec2{960.0f, 400.0f} : Vec2{1180.0f, 400.0f};
  TextButton(rt, "OkButton", &content, okAt, kWideButton, "OK", kAccent, order + 2, [handle = RefTo(panel)] {
    if (handle) handle->ClosePanel();
  }).GetComponent<engine::Button>()->focusPriority = kSafeChoiceFocus;
  if (!newsPage.empty()) {
    engine::Entity& more = TextButton(rt, "ReadMoreButton", &content, {740.0f, 400.0f}, kWideButton, "Read more", kButton, order + 2, nullptr);
    auto& link = more.AddComponent<OpenInternetURL>();
    // The address is captured by value, because `newsPage` is gone when the builder returns and
    // the press comes later.
    more.GetComponent<engine::Button>()->onClick.Add([handle = RefTo(link), newsPage] {
      if (handle) handle->ShowWebsite(newsPage);
    });
  }
  auto& news = root.AddComponent<UpdateInfoPanel>();
  news.preferenceUpdateString = key;
  return root;
}

// A button's centre is `firstAt` plus `step` times its place, so one function lays out both a row
// and a column. Places 0, 1 and 2 are feedback, store and reset; the store button and both badges
// share place 1.
void BuildServiceButtons(engine::Runtime& rt, engine::Entity* parent, engine::Entity& feedbackPanel, Vec2 firstAt, Vec2 step,
                         Vec2 size, int order, Vec2 anchor) {
  // Capturing by reference is fine here as the helper is used only during this call. The press
  // handlers outlive it, so they must capture handles or values of their own.
  const auto button = [&](const char* name, int place, const std::string& text, std::function<void()> onPress) -> engine::Entity& {
    return TextButton(rt, name, parent, firstAt + step * static_cast<float>(place), size, text, kButton, order, std::move(onPress),
                      kServiceButtonPoints, anchor);
  };
  button("FeedbackButton", 0, "Feedback", [panel = RefTo(feedbackPanel)] {
    if (panel) panel->SetActive(true);
  });
  // The store page, under the store's own name where there is one.
  const auto storeButton = [&](const char* name, const std::string& text) -> engine::Entity& {
    // The handler is bound after the button exists, since it needs the ShowStoreWebsite component
    // on the same entity. The entity is returned so that a badge can add its platform check.
    engine::Entity& e = button(name, 1, text, nullptr);
    auto& store = e.AddComponent<ShowStoreWebsite>();
    e.GetComponent<engine::Button>()->onClick.Add([page = RefTo(store)] {
      if (page) page->ShowWebsite();
    });
    return e;
  };
  storeButton("StoreButton", "Rate us");
  storeButton("AppStoreBadge", "App Store").AddComponent<DisableButtonIfNotIOS>();
  storeButton("GooglePlayBadge", "Google Play").AddComponent<DisableIfNotAndroid>();
  // A new question is instanced at each press; nothing is deleted until it is confirmed there.
  button("DeleteAllButton", 2, "Reset all", [&rt] { rt.Instantiate(kDeleteAllQuestionTemplate); });
}

// `feedbackPanel` must have been built with an order above this panel's pieces, or it would open
// beneath them, since this panel stays up when "Feedback" is pressed.
engine::Entity& BuildServicesPanel(engine::Runtime& rt, engine::Entity& feedbackPanel, int order) {
  engine::Entity& panel = Panel(rt, "ServicesPanel", {700.0f, 640.0f}, order);
  CentredLabel(Node(rt, "Title", &panel), {960.0f, 770.0f}, kTitlePoints, "More", order + 2);
  // The column stands at y 650, 540 and 430 with 20 points between buttons 90 high, and clears
  // "Close", whose top is at 355. The centre anchor replaces the default top one, to keep the
  // buttons on the centred plate on other window shapes.
  BuildServiceButtons(rt, &panel, feedbackPanel, {960.0f, 650.0f}, {0.0f, -110.0f}, {520.0f, 90.0f}, order + 2, anchors::kCenter);
  TextButton(rt, "CloseButton", &panel, {960.0f, 300.0f}, kWideButton, "Close", kAccent, order + 2, Hide(panel))
      .GetComponent<engine::Button>()
      ->focusPriority = kSafeChoiceFocus;
  panel.SetActive(false);
  return panel;
}

// Each entry gets a holder with the open/close animator, and the switch is given the holders. An
// animator on the entry itself would be turned off with it and could not show it again. Entries
// must not be null and end up one level deeper in the hierarchy.
RemoteOnlineModeActive& BuildOnlineSwitch(engine::Runtime& rt, const std::vector<engine::Entity*>& onlineEntries) {
  auto& online = Node(rt, "RemoteOnlineModeActive").AddComponent<RemoteOnlineModeActive>();
  online.isEnabledWhenOnlineModeActive = true;
  // Online play is there unless the remote settings say otherwise.
  online.defaultOnlineModeActive = true;
  for (engine::Entity* entry : onlineEntries) {
    // The holder takes the entry's place among its screen's entities, so the
    // entry still comes and goes with that screen.
    engine::Entity& holder = Node(rt, "OnlineEntry", entry->transform().Parent());
    entry->SetParent(&holder);
    OpenCloseAnimator(holder, {RefTo(*entry)}, {});
    online.objectsToEnableOrDisable.emplace_back(&holder);
  }
  return online;
}

}  // namespace game::content
