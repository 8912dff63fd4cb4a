#pragma once

#include <array>
#include <cstddef>

namespace net {

// Estimates the server's clock from ping round trips: each sample says the
// server read serverSeconds somewhere between our send and receive. The
// sample with the shortest round trip among the recent ones bounds the error
// best (by half its round trip), so it alone sets the offset.
class ServerClock {
 public:
  void Reset();
  void AddSample(double sentLocalSeconds, double serverSeconds, double receivedLocalSeconds);

  bool HasEstimate() const { return sampleCount > 0; }
  // Never runs backwards between calls, even when a better sample moves the
  // offset back; 0 before the first sample.
  double ServerTime(double localSeconds) const;
  double RoundTripSeconds() const { return bestRoundTripSeconds; }

 private:
  struct Sample {
    double roundTripSeconds = 0.0;
    double offsetSeconds = 0.0;
  };
  static constexpr std::size_t kWindow = 8;

  std::array<Sample, kWindow> samples{};
  std::size_t sampleCount = 0;
  std::size_t nextSample = 0;
  double offsetSeconds = 0.0;
  double bestRoundTripSeconds = 0.0;
  mutable double lastReturnedSeconds = 0.0;
};

}  // namespace net
