#pragma once

#include <span>
#include <vector>

#include "services/net/RpcCall.h"

namespace net {

// A component whose state travels in its view's state stream: the device
// that controls the view writes it at the stream's send rate, every other
// device reads it. Components implement this beside engine::Component and
// are listed in NetworkView::observed.
class StateObserver {
 public:
  virtual ~StateObserver() = default;
  // Appends this component's part of the state.
  virtual void OnWriteState(std::vector<Value>& values) = 0;
  // Reads this component's part from the front of values and advances it;
  // kAccepted, or why the state is refused (then nothing is applied).
  virtual RpcRefusal OnReadState(std::span<const Value>& values, double serverTimeSeconds) = 0;
};

}  // namespace net
