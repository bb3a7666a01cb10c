#include "crosspromo/picture_budget.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"

namespace Crosspromo {

struct PictureTurn::State {
  bool held = false;
  engine::Timeline* timeline = nullptr;
  std::uint64_t id = 0;
};

struct PictureTurn::Queue {
  int inFlight = 0;
  std::deque<std::weak_ptr<State>> waiting;
};

namespace {

/// The run's picture budget, in the engine's registry. Only the run's main thread (its frames and
/// routines) touches it, so plain counters do.
struct PictureBudget {
  // Held by the turns weakly: a routine's frame may be destroyed with the timeline, after the
  // registry, and must then find nothing to give back.
  std::shared_ptr<PictureTurn::Queue> turns = std::make_shared<PictureTurn::Queue>();
  std::size_t used = 0;
  bool saidSpent = false;
};

PictureBudget& BudgetOf(const engine::Services& run) { return run.registry.Get<PictureBudget>(); }

/// A turn given back: it passes to the first waiting routine that still exists.
void PassOn(PictureTurn::Queue& q) {
  while (!q.waiting.empty()) {
    std::shared_ptr<PictureTurn::State> next = q.waiting.front().lock();
    q.waiting.pop_front();
    if (!next) continue;  // its routine is gone
    next->held = true;
    next->timeline->ResumeAt(next->id, next->timeline->Now());
    return;
  }
  --q.inFlight;
}

}  // namespace

PictureTurn::PictureTurn(const engine::Services& run)
    : state_(std::make_shared<State>()), queue_(BudgetOf(run).turns) {}

PictureTurn::~PictureTurn() { Release(); }

bool PictureTurn::await_ready() {
  if (state_->held) return true;
  const std::shared_ptr<Queue> q = queue_.lock();
  if (q && q->inFlight < kPicturesInFlight) {
    ++q->inFlight;
    state_->held = true;
    return true;
  }
  return false;
}

void PictureTurn::await_suspend(engine::Routine::Handle h) {
  state_->timeline = h.promise().timeline;
  state_->id = h.promise().id;
  if (const std::shared_ptr<Queue> q = queue_.lock()) q->waiting.push_back(state_);
}

void PictureTurn::Release() {
  if (!state_->held) return;
  state_->held = false;
  if (const std::shared_ptr<Queue> q = queue_.lock()) PassOn(*q);
}

int PicturesInFlight(const engine::Services& run) { return BudgetOf(run).turns->inFlight; }

std::size_t PicturesWaiting(const engine::Services& run) {
  const auto& waiting = BudgetOf(run).turns->waiting;
  return static_cast<std::size_t>(
      std::count_if(waiting.begin(), waiting.end(), [](const auto& w) { return !w.expired(); }));
}

std::shared_ptr<const engine::Bitmap> KeepPicture(const engine::Bitmap& picture, const engine::GameObject& target,
                                                  const engine::Services& services) {
  // Canvas units to screen pixels (the canvas is letterboxed into the window), with room for the
  // window to grow to twice its size before a picture looks soft.
  const double scale =
      2.0 * std::max(1.0, std::min(services.device.screenWidth / 720.0, services.device.screenHeight / 1280.0));
  const engine::Vec2 world = target.WorldScale();
  const int boxW = std::max(1, static_cast<int>(std::ceil(target.size.x * std::abs(world.x) * scale)));
  const int boxH = std::max(1, static_cast<int>(std::ceil(target.size.y * std::abs(world.y) * scale)));
  std::shared_ptr<engine::Bitmap> kept = engine::ScaleToFit(picture, boxW, boxH);
  const std::size_t cost = kept->rgba.size();
  PictureBudget& budget = BudgetOf(services);
  if (cost > kPictureMemoryBudget - std::min(budget.used, kPictureMemoryBudget)) {
    if (!budget.saidSpent)
      engine::Log("Cross-promotion pictures: the " + std::to_string(kPictureMemoryBudget >> 20) +
                  " MiB kept for pictures are spent; further pictures keep their template look");
    budget.saidSpent = true;
    return nullptr;
  }
  budget.used += cost;
  return kept;
}

std::size_t PictureMemoryUsed(const engine::Services& run) { return BudgetOf(run).used; }

}  // namespace Crosspromo
