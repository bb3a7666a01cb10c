#include "engine/sdl/faces_on_demand.hpp"

#include <atomic>

namespace engine::sdl {
namespace {
// The faces are the process's fonts, not a run's: painters of engines on several threads (tests)
// read the counts.
std::atomic<unsigned> g_replaced{0};
std::atomic<unsigned> g_failed{0};
}  // namespace

bool WantFaceFor(char32_t, bool) { return false; }
void WantFaceAt(const std::string&, bool) {}

unsigned FacesReplaced() { return g_replaced; }
void NoteFacesReplaced() { ++g_replaced; }
unsigned FacesFailed() { return g_failed; }
void NoteFaceFailed() { ++g_failed; }

}  // namespace engine::sdl
