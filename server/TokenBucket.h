#pragma once

#include <algorithm>

namespace server {

// A client's allowance of messages or bytes: it refills at ratePerSecond up
// to burst, and each message takes its cost from it.
class TokenBucket {
 public:
  TokenBucket(double ratePerSecond, double burst)
      : rate(ratePerSecond), capacity(burst), tokens(burst) {}

  // False (and nothing taken) when the allowance does not cover the cost.
  bool Take(double cost, double nowSeconds) {
    if (nowSeconds > lastSeconds) {
      tokens = std::min(capacity, tokens + (nowSeconds - lastSeconds) * rate);
      lastSeconds = nowSeconds;
    }
    if (tokens < cost) return false;
    tokens -= cost;
    return true;
  }

 private:
  double rate = 0.0;
  double capacity = 0.0;
  double tokens = 0.0;
  double lastSeconds = 0.0;
};

}  // namespace server
