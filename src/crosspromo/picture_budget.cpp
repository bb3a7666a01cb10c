/*
 * Caps what downloaded pictures cost, through a process-wide count of turns held and a sum of
 * bytes charged. A routine awaits a `PictureTurn` before its download, and a release hands the
 * turn to the longest-waiting routine or frees the place. `KeepPicture` then shrinks the bitmap
 * and charges its bytes, which stay charged after the bitmap is gone, until `ResetPictureBudget`.
 * Nothing here locks, so all calls belong on one thread.
 */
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

namespace {

int g_inFlight = 0;
// Weak references: a routine destroyed while it waits takes its state along, and `PassOn` skips
// the expired entry.
std::deque<std::weak_ptr<PictureTurn::State>> g_waiting;
std::size_t g_used = 0;
bool g_saidSpent = false;

/// A turn given back: it passes to the first waiting routine that still exists.
void PassOn() {
  while (!g_waiting.empty()) {
    std::shared_ptr<PictureTurn::State> next = g_waiting.front().lock();
    g_waiting.pop_front();
    if (!next) continue;  // its routine is gone
    next->held = true;
    next->timeline->ResumeAt(next->id, next->timeline->Now());
    return;
  }
  // Reached only when nobody is left to take the turn. A turn passed on stays counted, so 4 in
  // flight remain 4.
  --g_inFlight;
}

}  // namespace

PictureTurn::PictureTurn() : state_(std::make_shared<State>()) {}

PictureTurn::~PictureTurn() { Release(); }

bool PictureTurn::await_ready() {
  if (state_->held) return true;
  if (g_inFlight < kPicturesInFlight) {
    ++g_inFlight;
    state_->held = true;
    return true;
  }
  return false;
}

void PictureTurn::await_suspend(engine::Routine::Handle h) {
  state_->timeline = h.promise().timeline;
  state_->id = h.promise().id;
  g_waiting.push_back(state_);
}

void PictureTurn::Release() {
  if (!state_->held) return;
  state_->held = false;
  PassOn();
}

int PicturesInFlight() { return g_inFlight; }

std::size_t PicturesWaiting() {
  return static_cast<std::size_t>(
      std::count_if(g_waiting.begin(), g_waiting.end(), [](const auto& w) { return !w.expired(); }));
}

std::shared_ptr<const engine::Bitmap> KeepPicture(const engine::Bitmap& picture, const engine::GameObject& target,
                                                  const engine::Services& services) {
  // Canvas units to screen pixels (the canvas is letterboxed into the window), with room for the
  // window to grow to twice its size before a picture looks soft.
  const double scale =
      2.0 * std::max(1.0, std::min(services.device.screenWidth / 720.0, services.device.screenHeight / 1280.0));
  const engine::Vec2 world = target.WorldScale();
  // On a 1080 by 1920 screen `scale` is 2 * 1.5 = 3, so a target 100 units wide at world scale 1
  // gets a box of 300 pixels.
  const int boxW = std::max(1, static_cast<int>(std::ceil(target.size.x * std::abs(world.x) * scale)));
  const int boxH = std::max(1, static_cast<int>(std::ceil(target.size.y * std::abs(world.y) * scale)));
  std::shared_ptr<engine::Bitmap> kept = engine::ScaleToFit(picture, boxW, boxH);
  const std::size_t cost = kept->rgba.size();
  // The inner min keeps the unsigned subtraction from wrapping. A refusal charges nothing, so a
  // smaller picture may still fit later.
  if (cost > kPictureMemoryBudget - std::min(g_used, kPictureMemoryBudget)) {
    if (!g_saidSpent)
      engine::Log("Cross-promotion pictures: the " + std::to_string(kPictureMemoryBudget >> 20) +
                  " MiB kept for pictures are spent; further pictures keep their template look");
    g_saidSpent = true;
    return nullptr;
  }
  g_used += cost;
  return kept;
}

std::size_t PictureMemoryUsed() { return g_used; }

void ResetPictureBudget() {
  g_used = 0;
  g_saidSpent = false;
}

}  // namespace Crosspromo
