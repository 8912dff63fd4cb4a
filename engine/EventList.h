#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Operations a scene binds to a control or a result; invoking the list runs
// them in order. An empty list does nothing.
class EventList {
 public:
  void Add(std::function<void()> call) { calls_.push_back(std::move(call)); }
  void Clear() { calls_.clear(); }
  bool Empty() const { return calls_.empty(); }
  size_t Size() const { return calls_.size(); }
  void Invoke() const {
    // A copy: a call may rebind the list (or destroy its owner).
    const auto calls = calls_;
    for (const auto& call : calls) {
      if (call) call();
    }
  }

 private:
  std::vector<std::function<void()>> calls_;
};

}  // namespace engine
