#pragma once
// A scene: the tree of objects under one root, their lifecycle calls, template copies, deferred
// destruction and the routing of taps, drags and the back key.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation.hpp"
#include "engine/object.hpp"

namespace engine {

class Engine;

/// Implemented by components that take taps or drags (buttons, scroll views, sliders).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// True when this handler takes taps; the tap then stops here.
  virtual bool HandlesClick() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  virtual void OnPointerDown(Vec2 /*canvasPos*/) {}
  virtual void OnPointerClick(Vec2 /*canvasPos*/) {}
  virtual void OnBeginDrag(Vec2 /*canvasPos*/) {}
  virtual void OnDrag(Vec2 /*canvasPos*/, Vec2 /*delta*/) {}
  virtual void OnEndDrag(Vec2 /*canvasPos*/) {}
};

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  /// The engine that loaded this scene (nullptr for a scene built on its own in a test).
  Engine* engine() const { return engine_; }
  void SetEngine(Engine* e) { engine_ = e; }
  /// The canvas root; every object of the scene lies below it.
  GameObject* root() const { return root_.get(); }
  /// Reference size of the canvas in canvas units (portrait 720 x 1280 by default).
  Vec2 referenceResolution{720.0f, 1280.0f};
  /// What the window shows, in canvas units, centred on the canvas: the canvas itself, or more
  /// of it across (a landscape window) or down (a tall one). The front end keeps it current.
  Vec2 visibleSize{720.0f, 1280.0f};
  /// How large a canvas unit comes out for the player's eye: window points (CSS pixels in a
  /// page) per unit. The front end keeps it current; headless, a unit is a point.
  float pointsPerUnit = 1.0f;
  /// What the window shows, never less than the canvas.
  Vec2 ShownSize() const {
    return {visibleSize.x > referenceResolution.x ? visibleSize.x : referenceResolution.x,
            visibleSize.y > referenceResolution.y ? visibleSize.y : referenceResolution.y};
  }
  /// The canvas, and the rest of the window beyond it when the window shows more.
  bool ShowsBeyondCanvas() const {
    return visibleSize.x > referenceResolution.x + 0.5f || visibleSize.y > referenceResolution.y + 0.5f;
  }

  /// Runs the creation and start calls of every active object: creation of all before any start.
  void Begin();
  bool begun() const { return begun_; }
  /// Components waiting for their first start call.
  std::size_t PendingStarts() const { return pendingStart_.size(); }

  /// Copies a template tree under `parent` (nullptr: the template's own parent).
  GameObject* Instantiate(const GameObject* templ, GameObject* parent = nullptr);
  /// Destroys an object and its children: disable and destroy calls now, memory at frame end.
  void Destroy(GameObject* obj);

  /// One frame of component updates (pending starts first), then frees what was destroyed.
  void Update(float dt);
  /// Starts what was switched on since the last starts (before the frame is drawn, so nothing
  /// shows before it has started: a localised label never shows its key).
  void RunPendingStarts();
  void CollectGarbage();

  // Pointer input in canvas units. A press and release without a drag over the same handler is a tap.
  void PointerDown(Vec2 p);
  void PointerMove(Vec2 p);
  void PointerUp(Vec2 p);
  /// The pointer left the canvas or a finger was lifted: nothing lies under it any more.
  void PointerLeave();
  /// The topmost object under p that catches taps inside groups whose touch switch is on.
  GameObject* HitTest(Vec2 p) const;
  /// The tap handler a tap at p would reach.
  PointerHandler* TapTargetAt(Vec2 p) const {
    GameObject* hit = HitTest(p);
    return hit ? ClickHandlerFor(hit) : nullptr;
  }
  /// The tap handler under the pointer (none after a touch, or once the pointer left).
  const PointerHandler* hovered() const { return hoverLife_.expired() ? nullptr : hover_; }
  /// The tap handler held down, while the pointer still lies over it and no drag began.
  const PointerHandler* pressed() const;
  /// Moves of at least this many canvas units turn a press into a drag.
  float dragThreshold = 12.0f;

  /// Grows whenever an object of this scene gains or loses a child or a component, moves among
  /// its siblings or is switched on or off: a list taken from the tree holds while it is
  /// unchanged. Each scene counts its own, on its engine's thread.
  std::uint64_t treeVersion() const { return treeVersion_; }

  /// Finds a descendant of the root by name, depth first.
  GameObject* Find(std::string_view name) const { return root_->FindDeep(name); }

  /// The screens shown and the layers open over them.
  Navigation& navigation() { return navigation_; }
  const Navigation& navigation() const { return navigation_; }

 private:
  friend class GameObject;
  void Activated(GameObject* obj);
  void Deactivated(GameObject* obj);
  void ActivateComponent(Component* c);
  static PointerHandler* ClickHandlerFor(GameObject* hit);
  static PointerHandler* DragHandlerFor(GameObject* hit);

  std::string name_;
  Engine* engine_ = nullptr;
  Navigation navigation_;
  std::unique_ptr<GameObject> root_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<Component*> pendingStart_;
  // Tree versions as of the last look; the tree's version never reaches the starting value.
  static constexpr std::uint64_t kNotYet = ~std::uint64_t{0};
  std::vector<Component*> updateList_;  ///< the active components, as of updateVersion_
  std::uint64_t updateVersion_ = kNotYet;
  std::uint64_t pendingVersion_ = kNotYet;  ///< the tree as the waiting starts were last checked
  std::uint64_t activityChanges_ = 0;   ///< counts objects switched on or off (and destroyed)
  std::uint64_t treeVersion_ = 0;
  bool begun_ = false;

  struct Press {
    Vec2 start;
    Vec2 last;
    PointerHandler* click = nullptr;
    PointerHandler* drag = nullptr;
    std::weak_ptr<const void> clickLife, dragLife;
    bool dragging = false;
  };
  std::optional<Press> press_;
  void Hover(Vec2 p);
  const PointerHandler* hover_ = nullptr;
  std::weak_ptr<const void> hoverLife_;
};

}  // namespace engine
