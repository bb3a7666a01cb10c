#pragma once
// What the renderer draws: a flat list, in drawing order, of every visible image and text, with
// colours already multiplied by the opacity of the panel groups above them. The same list gives
// the frame's fingerprint, so a front end draws only when the picture changed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/ui.hpp"

namespace engine {

class Scene;

struct DrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  Rect rect;                      ///< canvas units, centre and size, y up
  Color color;                    ///< tint times group opacity
  SpriteRef sprite;               ///< images: may be null (a plain coloured rectangle)
  float fill = 1.0f;              ///< images: share drawn from the left
  const Text* text = nullptr;     ///< texts: valid until the scene changes
  float scale = 1.0f;             ///< texts: how much the object is scaled (the font with it)
  bool clipped = false;           ///< drawn only inside `clip` (canvas units, centre and size)
  Rect clip;
};

/// Walks the active objects in drawing order (parents before children, later siblings on top).
std::vector<DrawItem> BuildDrawList(const Scene& scene);
/// A hash of everything one item puts on screen.
std::uint64_t ItemHash(const DrawItem& item);
/// A hash of everything the list would put on screen.
std::uint64_t Fingerprint(const std::vector<DrawItem>& items);

}  // namespace engine
