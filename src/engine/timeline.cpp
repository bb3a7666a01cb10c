/*
 * Runs timed callbacks and coroutine routines from one clock that Advance moves forward. Tweens
 * and delayed calls share one item table, while routines sit in slots of their own and come back
 * through timed wakes, frame counts or the end of another routine. Advance first ends routines
 * whose owner is gone, then resumes frame waiters, steps the running tweens and last works through
 * whatever is due by time. Items and timed wakes draw from one sequence counter, so equal due
 * times run in the order they were scheduled. Callbacks may add or cancel work midway, so the
 * loops hold ids and look entries up again.
 */
#include "engine/timeline.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/log.hpp"
#include "engine/object.hpp"

namespace engine {
namespace {
// Frame steps add up in binary fractions: 90 steps of 1/60 may land a hair below 1.5.
constexpr double kEpsilon = 1e-6;
}  // namespace

float ApplyEase(Ease e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InQuad: return t * t;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - 2 * (1.0f - t) * (1.0f - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.0f, u = t - 1.0f;
      // Passes 1 before settling: t = 0.5 gives u = -0.5 and about 1.088, while t = 1 gives
      // exactly 1.
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

void Routine::promise_type::unhandled_exception() {
  LogError("routine ended by an exception");
  std::terminate();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  // Counts from the frame's time, not from the moment the previous wait fell due, so overshoot is
  // not made up. A zero wait begun among the completions resumes within the same Advance.
  p.timeline->ResumeAt(p.id, p.timeline->Now() + seconds);
}

void WaitFrames::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.timeline->ResumeAfterFrames(p.id, frames < 1 ? 1 : frames);
}

bool RoutineHandle::Running() const { return timeline_ && timeline_->IsRunning(*this); }
void RoutineHandle::Cancel() const {
  if (timeline_) timeline_->Cancel(*this);
}
void RoutineHandle::await_suspend(Routine::Handle h) const {
  h.promise().timeline->ResumeWhenEnded(id_, h.promise().id);
}

Timeline::~Timeline() { StopAllRoutines(); }

int Timeline::Add(Item item) {
  item.id = nextId_++;
  item.seq = nextSeq_++;
  item.start = now_;
  // Taken before the move, since the caller needs the id after the item has gone into the table.
  const int id = item.id;
  items_.emplace(id, std::move(item));
  return id;
}

int Timeline::Value(float from, float to, float duration, std::function<void(float)> onUpdate,
                    std::function<void()> onComplete, Owner owner, Ease ease) {
  Item it;
  // A zero or negative duration is due at once: the tween gets no intermediate step, only its end
  // value and then onComplete.
  it.due = now_ + std::max(0.0f, duration);
  it.from = from;
  it.to = to;
  it.ease = ease;
  it.onUpdate = std::move(onUpdate);
  it.onComplete = std::move(onComplete);
  // An owner that has already expired must still count as an owner, or its tween would run
  // unguarded. The owner_before tests tell it from an empty Owner, which means that there is none.
  it.hasOwner = !owner.expired() || owner.owner_before(Owner{}) || Owner{}.owner_before(owner);
  it.owner = std::move(owner);
  return Add(std::move(it));
}

int Timeline::Scale(GameObject* obj, Vec2 to, float duration, std::function<void()> onComplete, Ease ease) {
  const Vec2 from = obj->localScale;
  // One progress value from 0 to 1 drives both axes. The callback holds a bare pointer, so the
  // life token passed as owner is what stops it once the object is gone.
  return Value(0.0f, 1.0f, duration,
               [obj, from, to](float t) { obj->localScale = {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)}; },
               std::move(onComplete), obj->LifeToken(), ease);
}

int Timeline::MoveX(GameObject* obj, float to, float duration, std::function<void()> onComplete, Ease ease) {
  const float from = obj->localPosition.x;
  return Value(from, to, duration, [obj](float x) { obj->localPosition.x = x; }, std::move(onComplete),
               obj->LifeToken(), ease);
}

int Timeline::DelayedCall(float delay, std::function<void()> fn, Owner owner) {
  Item it;
  it.delayed = true;
  it.due = now_ + std::max(0.0f, delay);
  it.onComplete = std::move(fn);
  it.hasOwner = owner.owner_before(Owner{}) || Owner{}.owner_before(owner);
  it.owner = std::move(owner);
  return Add(std::move(it));
}

// The item is dropped without its onComplete. An id that has already completed is ignored.
void Timeline::Cancel(int id) { items_.erase(id); }
void Timeline::CancelAll() { items_.clear(); }

RoutineHandle Timeline::Start(Routine routine, Owner owner) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  const std::uint64_t id = nextRoutine_++;
  h.promise().timeline = this;
  h.promise().id = id;
  RoutineSlot slot;
  slot.handle = h;
  slot.hasOwner = owner.owner_before(Owner{}) || Owner{}.owner_before(owner);
  slot.owner = std::move(owner);
  routines_.emplace(id, std::move(slot));
  // Runs the routine up to its first wait before Start returns, so the handle may name a routine
  // that has already ended.
  Resume(id);
  return RoutineHandle(this, id);
}

bool Timeline::IsRunning(const RoutineHandle& routine) const {
  auto it = routines_.find(routine.id_);
  return routine.timeline_ == this && it != routines_.end() && !it->second.cancelled;
}

void Timeline::Cancel(const RoutineHandle& routine) {
  if (routine.timeline_ != this) return;
  auto it = routines_.find(routine.id_);
  if (it == routines_.end()) return;
  if (it->second.running) {
    it->second.cancelled = true;  // its frame is executing; Resume ends it when it suspends
    return;
  }
  EndRoutine(routine.id_);
}

void Timeline::ResumeWhenEnded(std::uint64_t routineId, std::uint64_t waiterId) {
  auto it = routines_.find(routineId);
  if (it == routines_.end() || it->second.cancelled) {
    ResumeAt(waiterId, now_);  // ended meanwhile: go on in this frame's completions
    return;
  }
  it->second.waiters.push_back(waiterId);
}

void Timeline::EndRoutine(std::uint64_t routineId) {
  auto it = routines_.find(routineId);
  if (it == routines_.end()) return;
  // The slot leaves the table before anything else happens, so code run by the frame's destruction
  // finds this routine already ended.
  RoutineSlot slot = std::move(it->second);
  routines_.erase(it);
  std::erase_if(wakes_, [routineId](const Wake& w) { return w.routineId == routineId; });
  std::erase_if(frameWakes_, [routineId](const auto& w) { return w.second == routineId; });
  for (std::uint64_t waiter : slot.waiters) ResumeAt(waiter, now_);
  // Last: destroying the frame runs its scope guards, which may start or cancel routines.
  slot.handle.destroy();
}

void Timeline::StopAllRoutines() {
  // Moved out first because destroying a frame can call back into the timeline, which must not
  // disturb this loop.
  auto all = std::move(routines_);
  routines_.clear();
  wakes_.clear();
  frameWakes_.clear();
  for (auto& [id, slot] : all) {
    if (slot.running) {  // the caller itself: it ends when it next waits
      slot.cancelled = true;
      slot.waiters.clear();
      routines_.emplace(id, std::move(slot));
      continue;
    }
    slot.handle.destroy();
  }
}

// The sequence number comes from the counter that Add uses, which lets Advance order wakes against
// items.
void Timeline::ResumeAt(std::uint64_t routineId, double due) { wakes_.push_back({due, nextSeq_++, routineId}); }

void Timeline::ResumeAfterFrames(std::uint64_t routineId, int frames) {
  frameWakes_.emplace_back(frame_ + static_cast<std::uint64_t>(frames), routineId);
}

void Timeline::Resume(std::uint64_t routineId) {
  auto it = routines_.find(routineId);
  if (it == routines_.end()) return;
  if (it->second.hasOwner && it->second.owner.expired()) {
    EndRoutine(routineId);
    return;
  }
  Routine::Handle h = it->second.handle;
  // While this is set, Cancel and StopAllRoutines only mark the slot, because destroying a
  // coroutine frame that is executing is undefined.
  it->second.running = true;
  h.resume();
  // The routine may have started others meanwhile: look its slot up again.
  auto again = routines_.find(routineId);
  if (again == routines_.end()) return;
  again->second.running = false;
  if (h.done() || again->second.cancelled) EndRoutine(routineId);
}

void Timeline::DropDeadRoutines() {
  std::vector<std::uint64_t> dead;
  for (auto& [id, slot] : routines_)
    if (slot.hasOwner && slot.owner.expired() && !slot.running) dead.push_back(id);
  for (std::uint64_t id : dead) EndRoutine(id);
}

void Timeline::Advance(double dt) {
  ++frame_;
  // A negative step leaves the clock where it is, yet the frame count has still gone up, so frame
  // waits progress.
  now_ += std::max(0.0, dt);
  DropDeadRoutines();

  // Routines waiting for frames, in the order they began to wait.
  std::vector<std::uint64_t> frameDue;
  for (auto it = frameWakes_.begin(); it != frameWakes_.end();) {
    if (it->first <= frame_) {
      frameDue.push_back(it->second);
      it = frameWakes_.erase(it);
    } else {
      ++it;
    }
  }
  // The due list was complete before the first resume, so a routine that waits for a frame again
  // is not resumed twice in this pass.
  for (auto id : frameDue) Resume(id);

  // Steps of running tweens that are not due yet.
  std::vector<int> running;
  // Tweens due now are left to the completions below, which give them their exact end value
  // instead of an eased one.
  for (auto& [id, it] : items_)
    if (!it.delayed && it.onUpdate && it.due > now_ + kEpsilon) running.push_back(id);
  for (int id : running) {
    auto found = items_.find(id);
    if (found == items_.end()) continue;
    Item& it = found->second;
    if (OwnerGone(it)) {
      items_.erase(found);
      continue;
    }
    const double span = it.due - it.start;
    // A tween started at 2.0 and due at 4.0 has t = 0.25 when the clock reads 2.5; OutQuad turns
    // that into 0.4375.
    const float t = span > 0 ? static_cast<float>((now_ - it.start) / span) : 1.0f;
    auto update = it.onUpdate;  // the callback may cancel its own tween
    update(Lerp(it.from, it.to, ApplyEase(it.ease, t)));
  }

  // Completions in due order, ties in creation order; a completion may add more that fall due now.
  for (;;) {
    const double limit = now_ + kEpsilon;
    const Item* bestItem = nullptr;
    for (auto& [id, it] : items_)
      if (it.due <= limit && (!bestItem || it.due < bestItem->due || (it.due == bestItem->due && it.seq < bestItem->seq)))
        bestItem = &it;
    auto bestWake = wakes_.end();
    for (auto w = wakes_.begin(); w != wakes_.end(); ++w)
      if (w->due <= limit && (bestWake == wakes_.end() || w->due < bestWake->due ||
                              (w->due == bestWake->due && w->seq < bestWake->seq)))
        bestWake = w;
    const bool haveItem = bestItem != nullptr;
    const bool haveWake = bestWake != wakes_.end();
    if (!haveItem && !haveWake) break;
    // The earlier due time wins, then the lower sequence number: with both due at 1.0, an item
    // numbered 4 runs before a wake numbered 7.
    const bool takeWake = haveWake && (!haveItem || bestWake->due < bestItem->due ||
                                       (bestWake->due == bestItem->due && bestWake->seq < bestItem->seq));
    if (takeWake) {
      const std::uint64_t rid = bestWake->routineId;
      // Erased before resuming, because the routine may queue new wakes and invalidate the
      // iterator.
      wakes_.erase(bestWake);
      Resume(rid);
      continue;
    }
    // Taken out of the table before its callbacks run, so they can cancel this id or clear all
    // items without destroying the function being executed.
    Item it = std::move(items_.at(bestItem->id));
    items_.erase(it.id);
    if (OwnerGone(it)) continue;
    if (!it.delayed && it.onUpdate) it.onUpdate(it.to);
    if (it.onComplete) it.onComplete();
  }
}

std::optional<double> Timeline::NextDueIn() const {
  // Zero means that the next frame matters: frame waits and tweens with an update need every
  // Advance. An empty result means nothing is scheduled. Otherwise, with the clock at 3.0 and dues
  // at 3.5 and 5.0, the answer is 0.5.
  if (!frameWakes_.empty() || Animating()) return 0.0;
  std::optional<double> best;
  for (auto& [id, it] : items_) best = best ? std::min(*best, it.due) : it.due;
  for (auto& w : wakes_) best = best ? std::min(*best, w.due) : w.due;
  if (!best) return std::nullopt;
  return std::max(0.0, *best - now_);
}

bool Timeline::Animating() const {
  for (auto& [id, it] : items_)
    if (!it.delayed && it.onUpdate) return true;
  return false;
}

}  // namespace engine
