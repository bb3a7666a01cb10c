#pragma once
// Faces a package holds only in part, or not at all. The page packs a subset of its Latin face
// (the glyphs the game's own texts use) and keeps the other scripts' subsets, the emoji's and the
// full faces on its host: the player's language asks for its face, and a character that no font
// of a text's chain draws asks for the face that has it; once that face is in its file the
// painter opens its faces again and makes every text and emoji anew.

#include <string>

namespace engine::sdl {

/// A character of a text (`bold`: a bold one) that no font of its chain draws. True while a face
/// that may draw it is on its way (the text waits for it rather than show a box). On the desktop
/// nothing comes of it: the system's faces are already whole.
bool WantFaceFor(char32_t c, bool bold);

/// The face that goes at `file` (a font's file as the painter opens it) is fetched, unless it is
/// there or on its way: at once, or with `afterFirstFrame` once the page has shown its first
/// picture (so it does not slow that down).
void WantFaceAt(const std::string& file, bool afterFirstFrame);

/// How many times a full face has taken the place of its subset's file so far.
unsigned FacesReplaced();
/// Counts one more replacement (said by whoever put the full face in place).
void NoteFacesReplaced();
/// How many fetches of a face have failed so far (the texts that waited for them are drawn as
/// they can be).
unsigned FacesFailed();
void NoteFaceFailed();

}  // namespace engine::sdl
