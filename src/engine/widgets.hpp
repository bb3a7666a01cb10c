#pragma once
// Builders of the usual pieces of a screen: plain objects, images, texts, buttons, full-screen
// panels and modal dialogs, so that a screen reads as a short list of calls. Fixed texts are
// authored as a key with their English text; the key stays on the object (`TextKey`) so the
// language layer can find every label it has to translate.
#include <functional>
#include <string>
#include <string_view>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace engine::widgets {

/// A fixed text of the game: its key in the language tables and its English text.
struct Caption {
  std::string key;
  std::string english;
};

/// Marks a label whose text is a fixed text of the game: the key it shows.
class TextKey : public ComponentT<TextKey> {
 public:
  std::string key;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kClear{1, 1, 1, 0};
/// Dark warm brown for text on the light dialog paper.
inline constexpr Color kInk{0.27f, 0.16f, 0.08f, 1};

struct TextStyle {
  float size = 32;
  Color color = kWhite;
  bool bold = true;
  TextAlign align = TextAlign::Center;
};

/// An empty object at `pos` (local) with a rectangle of `size`.
GameObject* AddNode(GameObject* parent, std::string name, Vec2 pos, Vec2 size = {});

/// An image; `sprite` empty: a plain rectangle of `color`. Takes no taps unless asked.
Image* AddImage(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string_view sprite,
                Color color = kWhite, bool catchesTaps = false);

/// A text that the game fills at run time (numbers, names): no key.
Text* AddText(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string text, TextStyle style = {});

/// A fixed text: shows the English text and keeps the key in a `TextKey` on the same object.
Text* AddLabel(GameObject* parent, std::string name, Vec2 pos, Vec2 size, const Caption& caption,
               TextStyle style = {});

/// The least size of a finger's target, in canvas units: 44 points on a phone 390 points wide
/// (whose canvas comes out at 390/720 of a point a unit), with a little to spare.
inline constexpr float kFingerTarget = 88;
/// The least gap between two targets side by side: 8 points on that phone, and still on a
/// small window whose dialogs grow.
inline constexpr float kFingerGap = 18;

/// Makes the object's touch area at least `least` units in both directions; its picture is
/// drawn at the size it had.
void GrowTouchArea(GameObject* o, float least = kFingerTarget);

/// A button: a picture that takes taps, with `onClick` as its first listener (when given). A
/// picture smaller than a finger takes taps over a finger's target around it.
Button* AddButton(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string_view sprite,
                  std::function<void()> onClick = {});

struct IconButton {
  GameObject* obj = nullptr;
  Button* button = nullptr;
  Image* icon = nullptr;
};

/// A round button ("art/btn_round_<colour>.svg") with an icon, and a caption under it when the
/// caption's text is not empty.
IconButton AddRoundButton(GameObject* parent, std::string name, Vec2 pos, float size, std::string_view colour,
                          std::string_view icon, std::function<void()> onClick = {}, const Caption& caption = {});

/// A pill button ("art/btn_pill_<colour>.svg", 320 x 120 at scale 1) with a caption.
Button* AddPillButton(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string_view colour,
                      const Caption& caption, std::function<void()> onClick = {});

/// A full-screen panel with its own group (opacity and touch switch).
PanelGroup* AddScreen(GameObject* parent, std::string name, Vec2 size = {720, 1280});

struct Dialog {
  GameObject* root = nullptr;   ///< the shade over the whole canvas; switched off at first
  GameObject* panel = nullptr;  ///< the paper; put the dialog's contents here
  Text* title = nullptr;
};

/// A modal dialog: a shade over the canvas that takes every tap, a panel picture of `panelSize`
/// centred a little above the middle, and its title in the panel's title band (the top 62 of
/// every 800 units of a tall panel, 62 of 440 of a small one). The panel keeps its texts and
/// buttons legible in a small window (`LeastSize`). Starts switched off.
Dialog AddDialog(GameObject* parent, std::string name, std::string_view panelSprite, Vec2 panelSize,
                 const Caption& title);

/// A switch between two pictures shown one at a time (an on and an off state) inside a button.
struct TwoStateButton {
  GameObject* obj = nullptr;
  Button* button = nullptr;
  GameObject* on = nullptr;
  GameObject* off = nullptr;
};
TwoStateButton AddTwoStateButton(GameObject* parent, std::string name, Vec2 pos, float size,
                                 std::string_view colour, std::string_view onIcon, std::string_view offIcon,
                                 std::function<void()> onClick = {});

}  // namespace engine::widgets
