#pragma once
// The run's one component of a kind (the screens' manager, the sound manager). It records itself
// in its engine's registry when it is created and clears the record when it goes, so a name such
// as `SceneManager::instance` reaches the one of the run that asks, never another run's.
#include "engine/engine.hpp"

namespace engine {

template <typename T>
class RunsOne {
 public:
  /// The one of the run these services belong to; nullptr when there is none.
  static T* Of(const Services& run) {
    const Slot* s = run.registry.template Find<Slot>();
    return s ? s->one : nullptr;
  }
  /// The one of the engine in use on this thread.
  static T* InUse() {
    const Engine* e = Engine::InUse();
    return e ? Of(e->services) : nullptr;
  }
  /// The one of the run `from` is part of: its scene's engine, else the engine in use.
  static T* Of(const Component& from) {
    const Engine* e = from.runEngine();
    return e ? Of(e->services) : nullptr;
  }
  /// `one` is its run's from now on (called at its creation).
  static void Set(T& one) { one.services().registry.template Get<Slot>().one = &one; }
  /// `one` is gone: its run has none, unless another took its place meanwhile.
  static void Clear(T& one) {
    if (Engine* e = one.loadedEngine())
      if (Slot* s = e->services.registry.template Find<Slot>(); s && s->one == &one) s->one = nullptr;
  }

 private:
  struct Slot {
    T* one = nullptr;
  };
};

}  // namespace engine
