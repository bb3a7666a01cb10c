#pragma once
// What one run keeps beyond its scene: the state each subsystem shares across screens (the
// screens' manager, the sound, the language, the promotion, the ads). The engine owns one; its
// objects are made on first use and die with the engine, last made first, so two engines in one
// process share nothing.
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Registry {
 public:
  Registry() = default;
  ~Registry() { Clear(); }
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  /// The run's T, made with T{} the first time it is asked for. The reference stays valid until
  /// the registry is cleared; any thread may ask (T guards its own members).
  template <typename T>
  T& Get() const {
    if (T* found = Find<T>()) return *found;
    // Made outside the lock: T's constructor may ask for the run's other objects.
    auto made = std::make_unique<T>();
    std::lock_guard lock(mutex_);
    if (T* found = FindLocked<T>()) return *found;  // another thread made it meanwhile
    T& ref = *made;
    slots_.push_back(Slot{typeid(T), Owned(made.release(), [](void* p) { delete static_cast<T*>(p); })});
    return ref;
  }

  /// The run's T, or nullptr when nothing has asked for one yet.
  template <typename T>
  T* Find() const {
    std::lock_guard lock(mutex_);
    return FindLocked<T>();
  }

  /// Destroys every object, last made first (the engine does this once its scene is gone).
  void Clear() {
    std::vector<Slot> gone;
    {
      std::lock_guard lock(mutex_);
      gone.swap(slots_);
    }
    while (!gone.empty()) gone.pop_back();
  }

 private:
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  struct Slot {
    std::type_index type;
    Owned object;
  };

  template <typename T>
  T* FindLocked() const {
    for (const Slot& s : slots_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.object.get());
    return nullptr;
  }

  mutable std::mutex mutex_;
  mutable std::vector<Slot> slots_;
};

}  // namespace engine
