#pragma once

namespace engine::remote {

// A token bucket: `perSecond` tokens flow in, up to `burst` are kept, and
// each message takes one. What finds the bucket empty is dropped by the
// caller. Times are seconds on any steady clock, never going back.
class RateLimit {
 public:
  RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

  // True (and one token taken) when a message may pass at this time.
  bool Take(double nowSeconds);

 private:
  double perSecond_ = 0.0;
  double burst_ = 0.0;
  double tokens_ = 0.0;
  double lastSeconds_ = -1.0;  // no message yet
};

}  // namespace engine::remote
