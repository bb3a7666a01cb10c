#pragma once
// Faces a package holds only in part. The page packs subsets of its fonts (the glyphs the game's
// own texts use) and keeps the full faces beside it on its host: a character that no font of a
// text's chain draws asks for the full face that has it, and once that face has taken its
// subset's place the painter opens its faces again and makes every text anew.

namespace engine::sdl {

/// A character of a text (`bold`: a bold one) that no font of its chain draws. On the desktop
/// nothing comes of it: the system's faces are already whole.
void WantFaceFor(char32_t c, bool bold);

/// How many times a full face has taken the place of its subset's file so far.
unsigned FacesReplaced();
/// Counts one more replacement (said by whoever put the full face in place).
void NoteFacesReplaced();

}  // namespace engine::sdl
