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

/// A routine's turn to download a picture: `PictureTurn turn{services}; co_await turn;` waits until
/// fewer than kPicturesInFlight turns of the run are held. The turn is given back by Release() or
/// when the routine ends, also when its owner is destroyed while it waits. A turn whose run is
/// gone (its routine destroyed with the engine) gives back nothing.
class PictureTurn {
 public:
  explicit PictureTurn(const engine::Services& run);
  ~PictureTurn();
  PictureTurn(const PictureTurn&) = delete;
  PictureTurn& operator=(const PictureTurn&) = delete;

  bool await_ready();
  void await_suspend(engine::Routine::Handle h);
  void await_resume() {}
  void Release();

  struct State;
  struct Queue;

 private:
  std::shared_ptr<State> state_;
  std::weak_ptr<Queue> queue_;
};

/// The run's turns held and routines waiting for one (for tests and the log).
int PicturesInFlight(const engine::Services& run);
std::size_t PicturesWaiting(const engine::Services& run);

/// The picture as it is kept for `target`: shrunk to twice the pixels `target` covers on the
/// screen and charged to the run's budget. Null, with one log line for the run, once the budget is spent.
std::shared_ptr<const engine::Bitmap> KeepPicture(const engine::Bitmap& picture, const engine::GameObject& target,
                                                  const engine::Services& services);
/// Bytes of pictures kept so far in the run.
std::size_t PictureMemoryUsed(const engine::Services& run);

}  // namespace Crosspromo
