/*
 * Turns ping timings into an offset between the local and server clocks, which ServerTime adds to
 * whatever local time it is given.
 */
#include "services/net/ServerClock.h"

#include <algorithm>

namespace net {

void ServerClock::Reset() { *this = ServerClock{}; }

void ServerClock::AddSample(double sentLocalSeconds, double serverSeconds,
                            double receivedLocalSeconds) {
  const double roundTrip = receivedLocalSeconds - sentLocalSeconds;
  if (roundTrip < 0.0) return;  // not one of our pings
  // Sent at 10.0, server 100.0, received at 10.2: the round trip is 0.2 and the offset 100.1 -
  // 10.2 = 89.9.
  samples[nextSample] = {roundTrip, serverSeconds + roundTrip / 2.0 - receivedLocalSeconds};
  nextSample = (nextSample + 1) % kWindow;
  sampleCount = std::min(sampleCount + 1, kWindow);
  // Only filled slots are searched; an unused one's zero round trip would win.
  const auto best = std::min_element(
      samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(sampleCount),
      [](const Sample& a, const Sample& b) { return a.roundTripSeconds < b.roundTripSeconds; });
  offsetSeconds = best->offsetSeconds;
  bestRoundTripSeconds = best->roundTripSeconds;
}

double ServerClock::ServerTime(double localSeconds) const {
  if (sampleCount == 0) return 0.0;
  lastReturnedSeconds = std::max(lastReturnedSeconds, localSeconds + offsetSeconds);
  return lastReturnedSeconds;
}

}  // namespace net
