/*
 * Checks that the text of a label becomes one Feedback event in the analytics file. A call without
 * a label or with an empty text writes no record, so three calls leave one.
 */
#include "game/services/AnalyticsSendFeedback.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(AnalyticsSendFeedback, SendsTheLabelsTextAndNothingWhenItIsEmpty) {
  ServicesRig rig;
  rig.AddAnalytics();
  engine::Entity& panel = rig.runtime.CreateEntity("FeedbackPanel");
  auto& label = rig.runtime.CreateEntity("FeedbackText").AddComponent<engine::TextLabel>();
  auto& send = panel.AddComponent<AnalyticsSendFeedback>();
  send.SendAnalyticsFeedback();  // no label yet
  send.feedbackTextLabel = label;
  send.SendAnalyticsFeedback();  // empty text
  // Quotes, an ampersand and a non-ASCII dash have to come back unchanged after being written to
  // the JSON lines file and read again.
  label.text = "Online is great, but \"lives\" mode needs more arenas & colours — bitte!";
  send.SendAnalyticsFeedback();
  const std::vector<services::AnalyticsRecord> events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "Feedback");
  EXPECT_EQ(events[0].values, (services::AnalyticsValues{{"FeedbackText", label.text}}));
}

}  // namespace
}  // namespace game
