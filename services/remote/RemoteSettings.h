#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace services {

// Settings the game reads from outside, by key, with a notification when new
// ones have arrived. Until then (and for a key they lack, or one of another
// type) every read returns its default.
class RemoteSettings {
 public:
  using Listener = std::function<void()>;
  using Subscription = uint64_t;

  virtual ~RemoteSettings() = default;

  // The listener runs on the main thread, at the start of a frame, whenever
  // new settings have arrived. One that subscribes after settings have
  // arrived hears of them at the start of the next frame, so a scene that
  // opens again later learns them as well. The caller unsubscribes before
  // whatever the listener touches goes away.
  virtual Subscription Subscribe(Listener listener) = 0;
  virtual void Unsubscribe(Subscription subscription) = 0;

  virtual bool GetBool(std::string_view key, bool defaultValue) const = 0;
  virtual int GetInt(std::string_view key, int defaultValue) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
  // Whether any settings have arrived.
  virtual bool HasArrived() const = 0;
};

}  // namespace services
