#include "engine/sdl/faces_on_demand.hpp"

namespace engine::sdl {
namespace {
unsigned g_replaced = 0;
unsigned g_failed = 0;
}  // namespace

bool WantFaceFor(char32_t, bool) { return false; }
void WantFaceAt(const std::string&, bool) {}

unsigned FacesReplaced() { return g_replaced; }
void NoteFacesReplaced() { ++g_replaced; }
unsigned FacesFailed() { return g_failed; }
void NoteFaceFailed() { ++g_failed; }

}  // namespace engine::sdl
