#pragma once
// User-interface components: images, texts, buttons, panel groups, the drag-scroll view, the
// canvas scaler and a small animation player. They hold data; the renderer draws them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.hpp"
#include "engine/keys.hpp"
#include "engine/object.hpp"
#include "engine/scene.hpp"

namespace engine {

/// A picture by resource path ("art/card.svg", "art/logo.png"), or a colour emoji as "emoji:🍎".
struct Sprite {
  std::string path;
  /// A picture decoded in memory (downloaded); `path` is then a unique "memory:N" name.
  std::shared_ptr<const Bitmap> bitmap;
};
using SpriteRef = std::shared_ptr<const Sprite>;

/// One shared sprite per path, so equal sprites compare equal by pointer.
SpriteRef MakeSprite(const std::string& path);
/// A sprite of the whole of a decoded picture (null when there is none).
SpriteRef MakeSprite(std::shared_ptr<const Bitmap> bitmap);

class Image : public ComponentT<Image> {
 public:
  SpriteRef sprite;
  Color color;
  /// Share of the picture drawn from the left, 0 to 1.
  float fillAmount = 1.0f;
  /// Whether taps stop at this image.
  bool raycastTarget = true;
  /// The picture's size in the object's units, drawn centred: a control whose touch area (the
  /// object) is larger than its picture. Zero: the picture fills the object.
  Vec2 drawSize{};
  bool CatchesTaps() const override { return raycastTarget; }
  void SetFill(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

enum class TextAlign { Left, Center, Right };

class Text : public ComponentT<Text> {
 public:
  std::string text;
  /// Font resource path; empty: the game's default font.
  std::string font;
  float fontSize = 32.0f;
  Color color{0.2f, 0.2f, 0.2f, 1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool raycastTarget = false;
  bool CatchesTaps() const override { return raycastTarget; }
};

/// A tap target. `onClick` listeners run in order when an interactable button is tapped.
class Button : public ComponentT<Button>, public PointerHandler {
 public:
  bool interactable = true;
  /// Multiplies the button and everything drawn on it: under the mouse, held down, and when it
  /// takes no taps.
  Color hoverTint{0.88f, 0.88f, 0.88f, 1.0f};
  Color pressedTint{0.7f, 0.7f, 0.7f, 1.0f};
  Color disabledTint{0.62f, 0.62f, 0.62f, 0.55f};
  /// Whether the keyboard focus can land here (off for tap catchers that are not a choice).
  bool focusable = true;
  /// Keys that press this button while it can be reached, e.g. {Key::Letter, 'u'}.
  std::vector<KeyPress> keys;
  /// The tint for now, given what the pointer is doing in `scene`.
  Color Tint(const Scene& scene) const;
  std::vector<std::function<void()>> onClick;
  bool HandlesClick() const override { return true; }
  void OnPointerClick(Vec2) override;
  /// Runs the listeners as a tap would (tests and keyboard shortcuts).
  void Click();
  /// Copies do not keep the template's listeners: they bind their own in Awake.
  Button() = default;
  Button(const Button& o)
      : ComponentT<Button>(o), PointerHandler(), interactable(o.interactable), hoverTint(o.hoverTint),
        pressedTint(o.pressedTint), disabledTint(o.disabledTint), focusable(o.focusable), keys(o.keys) {}
};

/// A group of UI: its opacity multiplies everything below it; its touch switch decides whether
/// anything below it takes taps.
class PanelGroup : public ComponentT<PanelGroup> {
 public:
  float alpha = 1.0f;
  bool blocksRaycasts = true;  ///< the touch switch
  bool interactable = true;
  bool AllowsTouches() const override { return blocksRaycasts; }
};

/// A view whose content follows drags; the owner can listen to the drag's phases.
class ScrollView : public ComponentT<ScrollView>, public PointerHandler {
 public:
  GameObject* content = nullptr;
  bool horizontal = true;
  bool vertical = false;
  /// Whether dragging moves the content itself (off: only the listeners hear the drag).
  bool moveContent = true;
  /// Its owner turns pages with Left and Right: while it can be reached, the keyboard focus
  /// leaves those two keys to it.
  bool arrowKeysTurnPages = false;
  /// Off: the view takes no drags (and a drag already under way moves nothing more).
  bool enabled = true;
  std::function<void(Vec2)> onBeginDrag;
  std::function<void(Vec2, Vec2)> onDrag;
  std::function<void(Vec2)> onEndDrag;

  bool HandlesDrag() const override { return enabled; }
  void OnBeginDrag(Vec2 p) override;
  void OnDrag(Vec2 p, Vec2 delta) override;
  void OnEndDrag(Vec2 p) override;
  void Remap(const CloneMap& map) override { content = map.Map(content); }
};

/// Something the player drags by itself (a slider's knob): it hears the drag in canvas units
/// and moves only as its listeners say.
class DragHandle : public ComponentT<DragHandle>, public PointerHandler {
 public:
  std::function<void(Vec2)> onDrag;
  std::function<void(Vec2)> onEndDrag;
  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(Vec2 p) override {
    if (onDrag) onDrag(p);
  }
  void OnDrag(Vec2 p, Vec2) override {
    if (onDrag) onDrag(p);
  }
  void OnEndDrag(Vec2 p) override {
    if (onEndDrag) onEndDrag(p);
  }
  /// Copies bind their own listeners.
  DragHandle() = default;
  DragHandle(const DragHandle& o) : ComponentT<DragHandle>(o), PointerHandler() {}
};

/// Cuts what its object and everything below it draw to the object's rectangle, and takes the
/// taps outside it away from them: a list that scrolls shows only what is in its window.
class ClipRect : public ComponentT<ClipRect> {
 public:
  bool ClipsChildren() const override { return true; }
};

/// Sizes its object to what the window shows, and lets it draw and take taps beyond the canvas:
/// a backdrop covers the whole window (its picture scaled evenly, the overflow cut off by the
/// window's edge), a shade or tap catcher stretches over it. In a window of the canvas's own shape
/// the object keeps the size it was given.
class WindowFill : public ComponentT<WindowFill> {
 public:
  enum class Mode { Cover, Stretch };
  Mode mode = Mode::Cover;

  bool ReachesWindow() const override { return true; }
  void Update(float dt) override;
  /// Sizes the object now (the scene's visible size as it stands).
  void Fit();

 private:
  Vec2 designSize_{};  ///< the size it was given, taken at the first fit
  bool haveDesign_ = false;
};

/// The factor by which `object` (and what lies below it) must grow so that its smallest text is
/// at least `leastText` points high and its smallest tap or drag target at least `leastTarget`
/// points in both directions, in `scene` as it stands; 1 when they already are.
float LegibleScale(const GameObject& object, const Scene& scene, float leastText, float leastTarget);

/// Keeps what lies below its object legible and easy to tap in a small window: where the canvas
/// comes out so small that texts or targets fall under their least sizes, the object grows about
/// its centre (and towards the window's middle where that gives it more room), as far as the
/// window shows room for it beyond the canvas (`margin` units from the window's edges). In a
/// window of the canvas's own shape it keeps the scale and place it was given.
class LeastSize : public ComponentT<LeastSize> {
 public:
  float leastText = 14.0f;    ///< points
  float leastTarget = 44.0f;  ///< points
  float margin = 24.0f;       ///< canvas units
  /// Heard after the factor changed (a slider's ends move with its track).
  std::function<void()> onScaled;

  void Update(float) override { Fit(); }
  void OnEnable() override { Fit(); }
  /// Scales the object now, for the scene as it stands.
  void Fit();
  float factor() const { return factor_; }

 private:
  Vec2 built_{};    ///< its scale as built
  Vec2 builtAt_{};  ///< its place as built
  bool haveBuilt_ = false;
  float factor_ = 1.0f;
};

/// Spreads its object's children over a window taller than the canvas: each stands at the same
/// share of the window's height as it was built at on the canvas, so rows built for the canvas
/// use the whole of a tall screen. Sizes stay as built; a child moved by its owner is spread
/// from its new place.
class SpreadDown : public ComponentT<SpreadDown> {
 public:
  /// Spread, the children reach beyond the canvas's edges.
  bool ReachesWindow() const override { return factor_ > 1.0f; }
  void Update(float) override { Spread(); }
  void OnEnable() override { Spread(); }
  /// Places the children now, for the scene as it stands.
  void Spread();
  float factor() const { return factor_; }

 private:
  struct Place {
    const GameObject* child;
    float built;  ///< its height on the canvas
    float set;    ///< the height it was given here
  };
  std::vector<Place> places_;
  float factor_ = 1.0f;
};

/// Lets its object draw and take taps beyond the canvas while `on`.
class BeyondCanvas : public ComponentT<BeyondCanvas> {
 public:
  bool on = false;
  /// Meanwhile it cuts what lies below it to its own rectangle.
  bool clips = false;
  bool ReachesWindow() const override { return on; }
  bool ClipsChildren() const override { return on && clips; }
};

/// For a window wider than the canvas in which the canvas comes out too small to read (a phone on
/// its side, a small desktop window): two groups of its object's children move into the window's
/// left and right parts, each keeping its own arrangement, grown until their texts and targets
/// reach their least sizes as far as those parts have room. What stays in the middle (`middle`
/// units either side of the centre) grows into the width they leave. Elsewhere all stand as built.
class SideBySide : public ComponentT<SideBySide> {
 public:
  std::vector<GameObject*> left, right;
  /// Grown as the groups, each at its distance from the canvas's nearest corner from the window's.
  std::vector<GameObject*> corners;
  /// What stays in the middle, grown about the centre into the width the groups leave.
  std::vector<GameObject*> centre;
  float middle = 0;           ///< half the width of what stays in the middle, as built
  float leastText = 14.0f;    ///< points
  float leastTarget = 44.0f;  ///< points
  float margin = 24.0f;       ///< canvas units around each group

  void Update(float) override { Arrange(); }
  void OnEnable() override { Arrange(); }
  /// Places the groups now, for the scene as it stands.
  void Arrange();
  /// The groups' scale as placed; 0 while they stand as built.
  float factor() const { return on_ ? factor_ : 0.0f; }
  void Remap(const CloneMap& map) override {
    for (auto* group : {&left, &right, &corners, &centre})
      for (GameObject*& g : *group) g = map.Map(g);
    for (Built& b : built_) b.object = map.Map(b.object);
  }

 private:
  struct Built {
    GameObject* object;
    Vec2 position, scale;
  };
  std::vector<Built> built_;
  bool on_ = false;
  float factor_ = 1.0f;
  Vec2 shown_{};
  float pointsPerUnit_ = 0;
  std::uint64_t tree_ = 0;  ///< the tree as last placed: a group's extent changes with it
};

/// The canvas's reference resolution: the renderer scales it to fit the window.
class CanvasScaler : public ComponentT<CanvasScaler> {
 public:
  Vec2 referenceResolution{720.0f, 1280.0f};
  /// 0: match width, 1: match height.
  float matchWidthOrHeight = 0.5f;
};

/// Plays a timed clip: `onSample(t)` with the clip's time each frame, events at their times.
class Animation : public ComponentT<Animation> {
 public:
  float duration = 1.0f;
  float speed = 1.0f;
  bool loop = false;
  bool playOnEnable = true;
  /// Frames a second the animation needs to look smooth; 0: every frame the display shows.
  float framesPerSecond = 0.0f;
  std::function<void(float)> onSample;
  struct Event {
    float time;
    std::function<void()> fn;
  };
  std::vector<Event> events;

  void Play();
  void Stop() { playing_ = false; }
  bool playing() const { return playing_; }
  float time() const { return time_; }
  void OnEnable() override {
    if (playOnEnable) Play();
  }
  void Update(float dt) override;

 private:
  float time_ = 0.0f;
  bool playing_ = false;
};

}  // namespace engine
