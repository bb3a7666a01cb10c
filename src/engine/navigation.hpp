#pragma once
// What the player sees, kept in one place: the screens shown, whether a transition between
// screens is under way, and the layers open over them (dialogs, panels, a full-screen ad), bottom
// to top as they are drawn. The back key acts on the topmost layer, the play clock stops under
// the layers that cover the table, and the state dump reads it; nothing works out what is shown
// from which objects happen to be visible.
//
// A scene owns one (Scene::navigation()). Screens report themselves as they are shown and hidden;
// a layer is registered by a LayerRole on its root object, so every way of showing or hiding the
// object (its own buttons, the back key, code that switches it off) keeps the stack true.
//
// A layer belongs to a screen: the one whose object it lies on (a placed screen), else the one
// shown when it opened (none when it opened between screens: an ad over the whole window). When
// its screen is left, or another screen is shown, the layer is switched off, which closes it
// without running its back action (a pause dialog closed so resumes nothing). A layer cannot open
// on a screen that is hidden while another shows, nor on one being left (shown, with a transition
// under way): it is switched off again at once.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"
#include "engine/timeline.hpp"

namespace engine {

class Navigation {
 public:
  struct Layer {
    std::string role;               ///< what it is: "Settings", "Pause", "Win", "Ad", ...
    GameObject* object = nullptr;   ///< its root object
    std::function<void()> back;     ///< what the back key does while it is on top; none: nothing
    std::string screen;             ///< the screen it belongs to; empty: none (the whole window)
  };

  Navigation();
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // ---- Screens ----
  /// Names the object a screen is drawn on, so the layers lying on it belong to it.
  void PlaceScreen(std::string_view name, const GameObject* root);
  void ShowScreen(std::string_view name);
  void HideScreen(std::string_view name);
  bool Showing(std::string_view name) const;
  /// The screens shown, in the order they were shown (one outside a fault).
  const std::vector<std::string>& Screens() const { return screens_; }

  // ---- Transitions ----
  /// One transition under way while the handle lives (or until End). Transitions may overlap;
  /// each ends on its own. A handle outliving its scene does nothing.
  class Transition {
   public:
    Transition() = default;
    Transition(Transition&& o) noexcept : count_(std::move(o.count_)), nav_(o.nav_) { o.count_.reset(); }
    Transition& operator=(Transition&& o) noexcept;
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;
    ~Transition() { End(); }
    void End();
    bool Active() const { return !count_.expired(); }

   private:
    friend class Navigation;
    Transition(std::weak_ptr<int> count, Navigation* nav) : count_(std::move(count)), nav_(nav) {}
    std::weak_ptr<int> count_;
    Navigation* nav_ = nullptr;
  };
  [[nodiscard]] Transition BeginTransition();
  bool InTransition() const { return *transitions_ > 0; }

  // ---- Layers ----
  /// Opens (or re-registers) `object` as a layer. The stack stays in drawing order: a layer drawn
  /// over another is above it, whatever the order of opening. False when its screen does not take
  /// it (see above); nothing is opened then.
  bool Open(std::string_view role, GameObject* object, std::function<void()> back = {});
  void Close(const GameObject* object);
  /// Bottom to top.
  const std::vector<Layer>& Layers() const { return layers_; }
  /// The topmost layer; nullptr with none open.
  const Layer* Top() const { return layers_.empty() ? nullptr : &layers_.back(); }
  bool IsOpen(std::string_view role) const;
  /// True when a layer is open whose role is none of `roles`.
  bool OpenBesides(std::initializer_list<std::string_view> roles) const;

  /// Calls `fn` after every change (screens, transitions, layers) while `owner` lives.
  void Watch(Owner owner, std::function<void()> fn);
  /// No more calls to watchers (the scene is being torn down).
  void Silence() { silent_ = true; }

 private:
  void Changed();
  void Sort();
  /// The placed screen `object` lies on; empty when none.
  std::string PlacedScreenOf(const GameObject* object) const;
  /// Switches off every layer of `screen`.
  void CloseLayersOf(std::string_view screen);

  std::vector<std::string> screens_;
  std::vector<std::pair<std::string, const GameObject*>> placed_;
  std::shared_ptr<int> transitions_;
  std::vector<Layer> layers_;
  struct Watcher {
    Owner owner;
    std::function<void()> fn;
  };
  std::vector<Watcher> watchers_;
  bool silent_ = false;
};

/// Makes its object a layer of the scene's navigation while the object is active.
class LayerRole : public ComponentT<LayerRole> {
 public:
  std::string role;
  std::function<void()> back;  ///< what the back key does while the layer is on top

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

/// Adds a LayerRole to `object` (or updates the one it has). An object already active is opened
/// at once.
LayerRole* MarkLayer(GameObject* object, std::string role, std::function<void()> back = {});

}  // namespace engine
