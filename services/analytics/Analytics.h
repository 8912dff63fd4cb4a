#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
class Runtime;
}

namespace services {

// One value of an analytics event.
using AnalyticsValue = std::variant<std::string, int, bool, float>;

struct AnalyticsField {
  std::string key;
  AnalyticsValue value;

  bool operator==(const AnalyticsField&) const = default;
};

// An event's values by name, in the order they were added.
using AnalyticsValues = std::vector<AnalyticsField>;

// The analytics service: custom events with named values. Sending never
// fails visibly; the game does not look at the service's answer.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void CustomEvent(std::string_view eventName, const AnalyticsValues& values) = 0;
};

// Sends through the runtime's analytics service; without one nothing is sent.
void SendCustomEvent(engine::Runtime& runtime, std::string_view eventName, const AnalyticsValues& values);

}  // namespace services
