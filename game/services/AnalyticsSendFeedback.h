#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class TextLabel;
}

namespace game {

// The feedback panel's send control: reports the label's text as
// "Feedback". An empty text sends nothing.
class AnalyticsSendFeedback : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> feedbackTextLabel;

  void SendAnalyticsFeedback();
};

}  // namespace game
