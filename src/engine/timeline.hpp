#pragma once
// Game time: one clock pushed forward by the frame, tweens, delayed calls and routines on it.
// Everything that falls due in one frame completes in the order in which it falls due, ties in
// the order of creation. Whoever starts a tween or routine may tie it to an object's life token:
// when the object is destroyed the tween is dropped without its completion.
#include "engine/coroutine.hpp"
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/math.hpp"

namespace engine {

class GameObject;
class Timeline;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack };
float ApplyEase(Ease e, float t);

/// A routine: a coroutine that waits game seconds or frames. Started on a timeline, which owns it.
class Routine {
 public:
  struct promise_type {
    Timeline* timeline = nullptr;
    std::uint64_t id = 0;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

/// `co_await WaitSeconds{1.5f}`: resumes once 1.5 s of game time have passed.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/// `co_await WaitFrames{n}`: resumes in the n-th frame after this one (n >= 1).
struct WaitFrames {
  int frames = 1;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

using Owner = std::weak_ptr<const void>;

/// A started routine. Cancel it (its frame is destroyed without resuming it, so scope guards run),
/// ask whether it still runs, or `co_await` it from another routine on the same timeline: the
/// waiter resumes once it has ended, finished or cancelled. Copies are fine; a handle of a routine
/// that already ended does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool Running() const;
  void Cancel() const;

  bool await_ready() const noexcept { return !Running(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}

 private:
  friend class Timeline;
  RoutineHandle(Timeline* t, std::uint64_t id) : timeline_(t), id_(id) {}
  Timeline* timeline_ = nullptr;
  std::uint64_t id_ = 0;
};

class Timeline {
 public:
  Timeline() = default;
  ~Timeline();
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  double Now() const { return now_; }
  std::uint64_t Frame() const { return frame_; }

  /// Advances the clock by one frame: resumes routines waiting for frames, steps running tweens,
  /// then runs every completion that has fallen due, in due order.
  void Advance(double dt);

  /// A value tween from `from` to `to`; `onUpdate` gets each step's value (the last one exactly `to`).
  int Value(float from, float to, float duration, std::function<void(float)> onUpdate,
            std::function<void()> onComplete = {}, Owner owner = {}, Ease ease = Ease::Linear);
  /// Scales `obj` to `to` (both axes) over `duration`; dies with the object.
  int Scale(GameObject* obj, Vec2 to, float duration, std::function<void()> onComplete = {},
            Ease ease = Ease::Linear);
  /// Moves `obj` horizontally to local x `to`; dies with the object.
  int MoveX(GameObject* obj, float to, float duration, std::function<void()> onComplete = {},
            Ease ease = Ease::Linear);
  /// Runs `fn` after `delay` seconds. Returns its identifier.
  int DelayedCall(float delay, std::function<void()> fn, Owner owner = {});

  /// Stops one tween or delayed call without running its completion. Unknown ids are ignored.
  void Cancel(int id);
  /// Stops every tween and delayed call without running completions (routines go on).
  void CancelAll();
  bool IsRunning(int id) const { return items_.count(id) != 0; }
  std::size_t RunningCount() const { return items_.size(); }

  /// Starts a routine now (it runs until its first wait); dies with `owner` when given.
  RoutineHandle Start(Routine routine, Owner owner = {});
  /// Ends one routine without resuming it; its waiters resume. A routine may cancel itself: it
  /// then ends at its next wait.
  void Cancel(const RoutineHandle& routine);
  bool IsRunning(const RoutineHandle& routine) const;
  /// Destroys every routine without resuming it.
  void StopAllRoutines();
  std::size_t RoutineCount() const { return routines_.size(); }

  /// Seconds of game time until something falls due (nullopt: nothing waits on time);
  /// 0 when a frame-driven tween or routine wants the very next frame.
  std::optional<double> NextDueIn() const;
  /// True when a running tween changes something every frame (so every frame must be drawn).
  bool Animating() const;

  // Used by the awaitables.
  void ResumeAt(std::uint64_t routineId, double due);
  void ResumeAfterFrames(std::uint64_t routineId, int frames);
  void ResumeWhenEnded(std::uint64_t routineId, std::uint64_t waiterId);

 private:
  struct Item {
    int id = 0;
    std::uint64_t seq = 0;
    double start = 0, due = 0;
    float from = 0, to = 0;
    Ease ease = Ease::Linear;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    Owner owner;
    bool hasOwner = false;
    bool delayed = false;  ///< a delayed call: no steps
  };
  struct Wake {
    double due;
    std::uint64_t seq;
    std::uint64_t routineId;
  };
  struct RoutineSlot {
    Routine::Handle handle;
    Owner owner;
    bool hasOwner = false;
    bool running = false;    ///< inside its own resume
    bool cancelled = false;  ///< cancelled while running: ends when it next waits
    std::vector<std::uint64_t> waiters;
  };

  int Add(Item item);
  bool OwnerGone(const Item& it) const { return it.hasOwner && it.owner.expired(); }
  void Resume(std::uint64_t routineId);
  void DropDeadRoutines();
  /// Removes an ended routine, destroys its frame and wakes the routines waiting for it.
  void EndRoutine(std::uint64_t routineId);

  double now_ = 0;
  std::uint64_t frame_ = 0;
  int nextId_ = 1;
  std::uint64_t nextSeq_ = 1;
  std::uint64_t nextRoutine_ = 1;
  std::map<int, Item> items_;  // id order = creation order
  std::vector<Wake> wakes_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> frameWakes_;  // (frame, routine)
  std::map<std::uint64_t, RoutineSlot> routines_;
};

}  // namespace engine
