#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A notification with any number of listeners, raised synchronously.
// Listeners that unsubscribe (or subscribe) while it is raised take effect
// from the next raise.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Subscription = uint64_t;

  Subscription Subscribe(Listener listener) {
    const Subscription id = ++lastId_;
    listeners_.push_back({id, std::move(listener), true});
    return id;
  }
  void Unsubscribe(Subscription id) {
    for (auto& entry : listeners_) {
      if (entry.id == id) entry.live = false;
    }
    if (raising_ == 0) Compact();
  }
  bool HasListeners() const {
    for (const auto& entry : listeners_) {
      if (entry.live) return true;
    }
    return false;
  }
  void Raise(Args... args) {
    ++raising_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      if (listeners_[i].live) {
        Listener call = listeners_[i].listener;  // a copy: the list may grow meanwhile
        call(args...);
      }
    }
    if (--raising_ == 0) Compact();
  }

 private:
  struct Entry {
    Subscription id = 0;
    Listener listener;
    bool live = true;
  };
  void Compact() {
    std::erase_if(listeners_, [](const Entry& e) { return !e.live; });
  }

  std::vector<Entry> listeners_;
  Subscription lastId_ = 0;
  int raising_ = 0;
};

}  // namespace engine
