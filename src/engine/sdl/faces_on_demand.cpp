/*
 * Ignores face requests, so the count stays zero unless something calls NoteFacesReplaced.
 */
#include "engine/sdl/faces_on_demand.hpp"

namespace engine::sdl {
namespace {
unsigned g_replaced = 0;
}

void WantFaceFor(char32_t, bool) {}

unsigned FacesReplaced() { return g_replaced; }
void NoteFacesReplaced() { ++g_replaced; }

}  // namespace engine::sdl
