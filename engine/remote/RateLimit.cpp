/*
 * Refills the bucket from elapsed time whenever Take is called, so no timer is needed.
 */
#include "engine/remote/RateLimit.h"

#include <algorithm>

namespace engine::remote {

bool RateLimit::Take(double nowSeconds) {
  if (lastSeconds_ >= 0.0 && nowSeconds > lastSeconds_) {
    tokens_ = std::min(burst_, tokens_ + (nowSeconds - lastSeconds_) * perSecond_);
  }
  if (lastSeconds_ < 0.0 || nowSeconds > lastSeconds_) lastSeconds_ = nowSeconds;
  // A refused call keeps its fraction, so 0.4 can still grow into a whole token.
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

}  // namespace engine::remote
