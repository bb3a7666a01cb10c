#pragma once
// What downloaded pictures may cost a run: a few downloads under way at once (the rest wait their
// turn in order), and one budget of memory for every picture kept, each shrunk first to the size
// it is drawn at. A feed that names thousands of huge icons then costs what a handful of small
// ones do.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bitmap.hpp"
#include "engine/timeline.hpp"

namespace engine {
class GameObject;
struct Services;
}  // namespace engine

namespace Crosspromo {

inline constexpr int kPicturesInFlight = 4;
inline constexpr std::size_t kPictureMemoryBudget = 32u << 20;

/// A routine's turn to download a picture: `PictureTurn turn; co_await turn;` waits until fewer
/// than kPicturesInFlight turns are held. The turn is given back by Release() or when the routine
/// ends, also when its owner is destroyed while it waits.
class PictureTurn {
 public:
  PictureTurn();
  ~PictureTurn();
  PictureTurn(const PictureTurn&) = delete;
  PictureTurn& operator=(const PictureTurn&) = delete;

  bool await_ready();
  void await_suspend(engine::Routine::Handle h);
  void await_resume() {}
  void Release();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

/// Turns held and routines waiting for one (for tests and the log).
int PicturesInFlight();
std::size_t PicturesWaiting();

/// The picture as it is kept for `target`: shrunk to twice the pixels `target` covers on the
/// screen and charged to the run's budget. Null, with one log line for the run, once the budget is spent.
std::shared_ptr<const engine::Bitmap> KeepPicture(const engine::Bitmap& picture, const engine::GameObject& target,
                                                  const engine::Services& services);
/// Bytes of pictures kept so far in this run.
std::size_t PictureMemoryUsed();
/// Forgets the run's charges (a new run in the same process: tests).
void ResetPictureBudget();

}  // namespace Crosspromo
