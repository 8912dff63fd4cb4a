/*
 * Sends what the feedback label holds at the moment of the call and leaves the text in place, so
 * another call sends it again.
 */
#include "game/services/AnalyticsSendFeedback.h"

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "services/analytics/Analytics.h"

namespace game {

void AnalyticsSendFeedback::SendAnalyticsFeedback() {
  if (!feedbackTextLabel || feedbackTextLabel->text.empty()) return;
  services::SendCustomEvent(runtime(), "Feedback", {{"FeedbackText", feedbackTextLabel->text}});
}

}  // namespace game
