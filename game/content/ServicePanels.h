#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace engine {
class Entity;
class Runtime;
}  // namespace engine

namespace game {
class RateAppCounterCanvas;
class RemoteOnlineModeActive;
class UnlockButtonGroupButton;
class UnlockableButton;
}  // namespace game

namespace game::content {

// The menu's services, laid out in points of the 1920 by 1080 reference
// screen (origin bottom left). Each builder takes the drawing order its
// pieces start from; what it returns stays valid until its scene unloads.

inline constexpr const char* kDeleteAllQuestionTemplate = "DeleteAllQuestion";

// The question before every stored setting is deleted, instanced by the
// menu's delete button.
void RegisterServiceTemplates(engine::Runtime& runtime);

// The ad fronts, kept for the whole run; later copies remove themselves, so
// every scene that needs them may build them.
void BuildAdFronts(engine::Runtime& runtime);

// Locks a menu item (an entity carrying a button) until a watched video
// unlocks it; the unlock is stored as 1 under `key`. A padlock stands at
// `lockAt` while it is locked.
UnlockableButton& LockItem(engine::Runtime& runtime, engine::Entity& item, const std::string& key, engine::Vec2 lockAt, int order);

// A button that unlocks one of its items for a rewarded video: a press
// makes its group the current one and plays the video; a video watched to
// the end unlocks one locked item at random and refreshes every lock 0.2 s
// later. While no video is ready it reads "Video currently not available";
// once nothing is locked it gives way to `doneText`.
UnlockButtonGroupButton& BuildUnlockGroupButton(engine::Runtime& runtime, engine::Entity* parent,
                                                const std::vector<UnlockableButton*>& items, engine::Vec2 at, engine::Vec2 size,
                                                const std::string& text, const std::string& doneText, int order);

// The rating prompt: counts the visit and, from the 4th on (the 10th after
// "Later"), asks for a rating: "Rate now" opens the store page and never
// asks again, "Later" asks again ten visits on.
RateAppCounterCanvas& BuildRatingPrompt(engine::Runtime& runtime, int order);

// The feedback panel, hidden until it is activated: a few answers to pick,
// "Send" (the "Feedback" analytics event), "Write a mail" (the feedback
// mail) and "Close".
engine::Entity& BuildFeedbackPanel(engine::Runtime& runtime, int order);

// A panel of news that opens once, 5 s after the first menu start under
// `key`, and closes with "OK"; "Read more" beside it opens the game's news
// page when the system services know one. `text` holds up to three lines, split
// at '\n'.
engine::Entity& BuildInfoPanel(engine::Runtime& runtime, const std::string& key, const std::string& title,
                               const std::string& text, int order);

// A row of small buttons from `firstAt` on, `step` apart, anchored to the
// top of the screen: feedback (opens `feedbackPanel`), rate the game (the
// store page), reset everything (asks first); and the store badges of iOS
// and Android in the rating button's place, which hide themselves elsewhere.
void BuildServiceButtons(engine::Runtime& runtime, engine::Entity* parent, engine::Entity& feedbackPanel, engine::Vec2 firstAt,
                         engine::Vec2 step, engine::Vec2 size, int order, engine::Vec2 anchor = engine::anchors::kTop);

// A panel, hidden until it is activated, with the service buttons in a
// column (feedback, rating, reset) and "Close"; the feedback panel opens
// over it.
engine::Entity& BuildServicesPanel(engine::Runtime& runtime, engine::Entity& feedbackPanel, int order);

// Opens the entries into online play (each gets an open/close controller
// that shows it only while open) when the remote setting "OnlineModeActive"
// says so, by default when there are no remote settings.
RemoteOnlineModeActive& BuildOnlineSwitch(engine::Runtime& runtime, const std::vector<engine::Entity*>& onlineEntries);

}  // namespace game::content
