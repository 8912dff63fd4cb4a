#pragma once

#include <atomic>
#include <cstddef>

#include "engine/Ref.h"

namespace engine {

class Runtime;

namespace detail {
// The object in the slot of the current runtime, or nullptr (no current
// runtime, an empty slot, or a destroyed object).
Object* CurrentRuntimeInstance(size_t slot);
// Puts the object in the slot of its runtime; nullptr empties the slot of
// the current runtime.
void SetRuntimeInstance(Runtime* runtime, size_t slot, Object* object);
size_t NextRuntimeInstanceSlot();
}  // namespace detail

// The `instance` field of a game singleton. It reads like a weak handle, but
// each runtime has a slot of its own, so several runtimes in one process (an
// online test with four devices) each see their own match controller. Reads
// go to the current runtime (Runtime::Current): the one stepping, loading or
// creating, or else the one made current last (a new runtime makes itself
// current).
//
//   static inline engine::RuntimeInstance<DeathManager> instance;
//   void DeathManager::Awake() { instance = this; }
template <class T>
class RuntimeInstance {
 public:
  T* get() const { return static_cast<T*>(detail::CurrentRuntimeInstance(Slot())); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // A weak handle to the current runtime's object, to keep across frames.
  operator Ref<T>() const { return Ref<T>(get()); }

  // Stores into the slot of the object's own runtime.
  RuntimeInstance& operator=(T* object) {
    detail::SetRuntimeInstance(object ? &object->runtime() : nullptr, Slot(), object);
    return *this;
  }
  void Reset() { detail::SetRuntimeInstance(nullptr, Slot(), nullptr); }

  friend bool operator==(const RuntimeInstance& a, const T* b) { return a.get() == b; }

 private:
  static size_t Slot() {
    static const size_t slot = detail::NextRuntimeInstanceSlot();
    return slot;
  }
};

}  // namespace engine
