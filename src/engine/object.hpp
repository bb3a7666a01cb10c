#pragma once
// Scene objects and their components: a small component model with creation, start, per-frame,
// enable and disable calls, templates copied with their inner references remapped, and deferred
// destruction so that nothing is freed under a running frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/math.hpp"

namespace engine {

class GameObject;
class Component;
class Scene;
class Engine;
class Timeline;
class PreferenceStore;
class Random;
struct Services;

/// Maps originals to copies while a template is copied, so copied components can re-point
/// references that lie inside the copied tree.
class CloneMap {
 public:
  void Add(const GameObject* from, GameObject* to) { objects_[from] = to; }
  void Add(const Component* from, Component* to) { components_[from] = to; }
  /// The copy of `p` when it lies in the copied tree, else `p` itself.
  GameObject* Map(GameObject* p) const {
    auto it = objects_.find(p);
    return it == objects_.end() ? p : it->second;
  }
  template <class T>
  T* Map(T* p) const
    requires std::is_base_of_v<Component, T>
  {
    auto it = components_.find(p);
    return it == components_.end() ? p : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const GameObject*, GameObject*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

/// Base of every behaviour attached to a scene object.
class Component {
 public:
  Component() = default;
  Component(const Component&) : owner_(nullptr) {}  // a copy belongs to no object until attached
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return owner_; }

  // The run's services, reached through the scene this component lives in (never a global).
  // Only valid once the component is attached to an object of a scene an engine loaded.
  /// The engine that runs this component's scene.
  Engine& engine() const;
  /// The run's services: store, random source, audio, device facts, resources, links.
  Services& services() const;
  /// The game clock's tweens, delayed calls and routines.
  Timeline& tweens() const;
  PreferenceStore& prefs() const;
  /// The rules' random stream (deals, shuffles, re-lays).
  Random& random() const;
  /// The looks' random stream: draws that change nothing but how the table looks.
  Random& cosmeticRandom() const;
  /// The engine of this component's scene, or nullptr (not attached, or a scene built alone).
  Engine* loadedEngine() const;
  /// The run this component belongs to: its scene's engine, else the engine in use on this thread
  /// (a scene built alone in a test); nullptr with neither.
  Engine* runEngine() const;

  /// Once, when the object is first active in the hierarchy (at scene creation: before any Start).
  virtual void Awake() {}
  /// Once, before the first frame update in which the object is active.
  virtual void Start() {}
  /// Every frame while the object is active; dt is the frame's game time. A kind of component
  /// that has no Update of its own reaches this one once and is not asked again.
  virtual void Update(float /*dt*/) { updates_ = false; }
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// A copy of this component for a copied template.
  virtual std::unique_ptr<Component> Clone() const = 0;
  /// Called on the copy after the whole tree is copied.
  virtual void Remap(const CloneMap& /*map*/) {}

  /// Images that catch taps answer true.
  virtual bool CatchesTaps() const { return false; }
  /// Whether what this object and its children draw, and the taps they take, stay inside its
  /// own rectangle.
  virtual bool ClipsChildren() const { return false; }
  /// Whether this object and its children draw and take taps over the whole window, beyond the
  /// design canvas (backdrops, shades, a layout that uses a wide window); everything else stays
  /// inside the canvas.
  virtual bool ReachesWindow() const { return false; }
  /// A panel group whose touch switch is off answers false: nothing at or below it takes taps.
  virtual bool AllowsTouches() const { return true; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;  ///< waiting in the scene's start queue
  bool enabledCalled_ = false;
  bool updates_ = true;  ///< false once the empty Update above has run
};

/// Gives a component its Clone by copy construction.
template <class Derived, class Base = Component>
class ComponentT : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

class GameObject {
 public:
  explicit GameObject(std::string name = {});
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  Vec2 localPosition;
  Vec2 localScale{1.0f, 1.0f};
  /// Size of the object's rectangle in its own units (images and texts fill it).
  Vec2 size;

  Scene* scene() const { return scene_; }
  GameObject* parent() const { return parent_; }

  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

  /// Makes a new empty child (at the end of the children, so drawn on top of its siblings).
  GameObject* AddChild(std::string childName);
  /// Moves this object under `newParent` (keeping its local position and scale).
  void SetParent(GameObject* newParent);
  /// Moves this object to the end of its parent's children (drawn above its siblings).
  void SetAsLastSibling();

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// A descendant by a path of names separated by '/', or nullptr.
  GameObject* Find(std::string_view path) const;
  /// The first descendant (depth first) with this name, or nullptr.
  GameObject* FindDeep(std::string_view childName) const;

  Vec2 WorldPosition() const;
  Vec2 WorldScale() const;
  void SetWorldPosition(Vec2 world);
  /// The object's rectangle in canvas units.
  Rect WorldRect() const;

  /// Expires when the object is destroyed; tweens and routines hold it to die with their owner.
  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void SetScene(Scene* s);
  /// Moves its scene's tree version (an object outside any scene is watched by nobody).
  void TreeChanged();

  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  std::shared_ptr<const void> life_;
};

}  // namespace engine
