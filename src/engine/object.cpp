/*
 * Keeps a tree of objects in which each parent owns its children through unique_ptr, while the
 * parent and scene links are plain pointers back up. Changes to shape, active state or components
 * bump a version counter on the scene, so the scene can tell that the tree changed. World
 * positions, scales and the effective active state are not stored; each query walks up the
 * parents. Moves and active switches therefore compare that state before and after, and report a
 * difference to a scene that has begun.
 */
#include "engine/object.hpp"

#include <algorithm>

#include "engine/scene.hpp"

namespace engine {

void GameObject::TreeChanged() {
  if (scene_) ++scene_->treeVersion_;
}

GameObject::GameObject(std::string n) : name(std::move(n)), life_(std::make_shared<int>(0)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::AddChild(std::string childName) {
  auto child = std::make_unique<GameObject>(std::move(childName));
  GameObject* raw = child.get();
  raw->parent_ = this;
  raw->SetScene(scene_);
  children_.push_back(std::move(child));
  TreeChanged();
  return raw;
}

void GameObject::SetScene(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetScene(s);
}

// An object without a parent stays where it is, since no child list holds it. The local position
// is kept, so the world position usually changes with the new parent.
void GameObject::SetParent(GameObject* newParent) {
  if (!parent_ || !newParent || newParent == parent_) return;
  for (const GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // never under its own subtree
  // Must be read before parent_ changes, because the answer depends on the ancestors.
  const bool wasActive = activeInHierarchy();
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
  // Ownership leaves the list before the erase; erasing a slot that still held it would delete
  // this object in the middle of its own method.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = newParent;
  newParent->children_.push_back(std::move(self));
  TreeChanged();
  const bool nowActive = activeInHierarchy();
  if (scene_ && scene_->begun() && wasActive != nowActive) {
    if (nowActive) scene_->Activated(this);
    else scene_->Deactivated(this);
  }
}

void GameObject::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
  // Shifts the later siblings down one place and keeps their order: with A first, A B C becomes B
  // C A.
  std::rotate(it, it + 1, siblings.end());
  TreeChanged();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_ || o->destroyed_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  TreeChanged();
  const bool nowActive = activeInHierarchy();
  // Under an inactive ancestor both values are false, so the switch is stored and the scene is
  // told nothing.
  if (scene_ && scene_->begun() && wasActive != nowActive) {
    if (nowActive) scene_->Activated(this);
    else scene_->Deactivated(this);
  }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  TreeChanged();
  if (scene_ && scene_->begun() && activeInHierarchy()) scene_->ActivateComponent(raw);
}

// Follows the first child that matches each part and never backtracks to a later one of the same
// name. An empty path gives nullptr, and a trailing slash is ignored.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) { next = c.get(); break; }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

GameObject* GameObject::FindDeep(std::string_view childName) const {
  for (auto& c : children_) {
    if (c->name == childName) return c.get();
    if (auto* f = c->FindDeep(childName)) return f;
  }
  return nullptr;
}

Vec2 GameObject::WorldScale() const {
  Vec2 s = localScale;
  for (const GameObject* p = parent_; p; p = p->parent_) s = s * p->localScale;
  return s;
}

Vec2 GameObject::WorldPosition() const {
  if (!parent_) return localPosition;
  // The parent's scale stretches the offset, not the object's own: a parent at x 10 with scale 2
  // puts a child at local x 3 at 16.
  return parent_->WorldPosition() + localPosition * parent_->WorldScale();
}

void GameObject::SetWorldPosition(Vec2 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  const Vec2 ps = parent_->WorldScale();
  const Vec2 pp = parent_->WorldPosition();
  // Undoes WorldPosition: (16 - 10) / 2 gives 3. On an axis with zero scale no offset can reach
  // the target, so 0 avoids the division.
  localPosition = {ps.x != 0 ? (world.x - pp.x) / ps.x : 0.0f, ps.y != 0 ? (world.y - pp.y) / ps.y : 0.0f};
}

Rect GameObject::WorldRect() const {
  const Vec2 p = WorldPosition();
  const Vec2 s = WorldScale();
  return {p.x, p.y, size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

}  // namespace engine
