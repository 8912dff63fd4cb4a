/*
 * Looks up the analytics service anew on each call and passes the event on unchanged.
 */
#include "services/analytics/Analytics.h"

#include "engine/Runtime.h"

namespace services {

void SendCustomEvent(engine::Runtime& runtime, std::string_view eventName, const AnalyticsValues& values) {
  if (Analytics* analytics = runtime.FindService<Analytics>()) analytics->CustomEvent(eventName, values);
}

}  // namespace services
