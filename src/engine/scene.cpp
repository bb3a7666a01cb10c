#include "engine/scene.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Components of the active part of a subtree, in tree order (parents first).
void CollectActive(GameObject* o, std::vector<Component*>& out) {
  if (!o->activeSelf() || o->destroyed()) return;
  for (auto& c : o->components()) out.push_back(c.get());
  for (auto& ch : o->children()) CollectActive(ch.get(), out);
}

void CollectAll(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (auto& ch : o->children()) CollectAll(ch.get(), out);
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)), root_(std::make_unique<GameObject>("Canvas")) {
  root_->SetScene(this);
}

Scene::~Scene() {
  // The layers close as the tree goes; nobody is to act on that any more.
  navigation_.Silence();
  // Components see OnDestroy while the whole tree still exists.
  std::vector<GameObject*> all;
  CollectAll(root_.get(), all);
  for (GameObject* o : all)
    for (auto& c : o->components()) c->OnDestroy();
}

void Scene::Begin() {
  if (begun_) return;
  begun_ = true;
  std::vector<Component*> comps;
  CollectActive(root_.get(), comps);
  for (Component* c : comps) {
    if (c->gameObject()->activeInHierarchy() && !c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
  }
  for (Component* c : comps) {
    if (c->gameObject()->activeInHierarchy() && c->awoken_ && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
  }
  for (Component* c : comps) {
    if (c->gameObject()->activeInHierarchy() && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }
}

void Scene::ActivateComponent(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (!c->gameObject()->activeInHierarchy()) return;  // Awake may switch its own object off
  if (!c->enabledCalled_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
  // Shown and hidden again before a frame: still one place in the queue, not one per showing.
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    pendingStart_.push_back(c);
  }
}

void Scene::Activated(GameObject* obj) {
  ++activityChanges_;
  std::vector<Component*> comps;
  CollectActive(obj, comps);
  for (Component* c : comps)
    if (c->gameObject()->activeInHierarchy()) ActivateComponent(c);
}

void Scene::Deactivated(GameObject* obj) {
  ++activityChanges_;
  std::vector<Component*> comps;
  // The object itself is inactive now; walk its subtree as it was.
  std::vector<GameObject*> all;
  CollectAll(obj, all);
  for (GameObject* o : all) {
    bool wasActive = true;
    for (const GameObject* p = o; p != obj; p = p->parent())
      if (!p->activeSelf()) { wasActive = false; break; }
    if (!wasActive) continue;
    for (auto& c : o->components()) comps.push_back(c.get());
  }
  for (Component* c : comps) {
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
}

GameObject* Scene::Instantiate(const GameObject* templ, GameObject* parent) {
  if (!templ) return nullptr;
  if (!parent) parent = templ->parent() ? templ->parent() : root_.get();
  CloneMap map;
  std::vector<std::pair<const GameObject*, GameObject*>> pairs;
  // Copy the tree without lifecycle calls, then remap, then activate as one.
  std::function<std::unique_ptr<GameObject>(const GameObject*)> copy = [&](const GameObject* src) {
    auto dst = std::make_unique<GameObject>(src->name);
    dst->localPosition = src->localPosition;
    dst->localScale = src->localScale;
    dst->size = src->size;
    dst->activeSelf_ = src->activeSelf_;
    map.Add(src, dst.get());
    pairs.emplace_back(src, dst.get());
    for (auto& c : src->components_) {
      auto cc = c->Clone();
      cc->owner_ = dst.get();
      map.Add(c.get(), cc.get());
      dst->components_.push_back(std::move(cc));
    }
    for (auto& ch : src->children_) {
      auto cch = copy(ch.get());
      cch->parent_ = dst.get();
      dst->children_.push_back(std::move(cch));
    }
    return dst;
  };
  auto clone = copy(templ);
  GameObject* raw = clone.get();
  for (auto& [src, dst] : pairs)
    for (auto& c : dst->components_) c->Remap(map);
  clone->parent_ = parent;
  clone->SetScene(this);
  parent->children_.push_back(std::move(clone));
  ++treeVersion_;
  if (begun_ && raw->activeInHierarchy()) Activated(raw);
  return raw;
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_ || obj == root_.get()) return;
  if (begun_ && obj->activeInHierarchy()) Deactivated(obj);
  std::vector<GameObject*> all;
  CollectAll(obj, all);
  for (GameObject* o : all)
    for (auto& c : o->components()) c->OnDestroy();
  for (GameObject* o : all) {
    o->destroyed_ = true;
    o->life_.reset();
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return c->gameObject()->destroyed(); }),
                      pendingStart_.end());
  // Detached now so the tree never shows it again; freed at the end of the frame.
  auto& siblings = obj->parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == obj; });
  graveyard_.push_back(std::move(*it));
  siblings.erase(it);
  ++treeVersion_;
}

void Scene::RunPendingStarts() {
  // What still waits lies on inactive objects, and only a change to the tree can switch one on.
  const std::uint64_t version = treeVersion_;
  if (pendingStart_.empty() || pendingVersion_ == version) return;
  auto starts = std::move(pendingStart_);
  pendingStart_.clear();
  for (Component* c : starts) {
    c->startQueued_ = false;
    if (c->started_ || c->gameObject()->destroyed()) continue;
    if (!c->gameObject()->activeInHierarchy()) {
      c->startQueued_ = true;
      pendingStart_.push_back(c);  // starts when it is active again
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  // As of before the starts: one that changed the tree has the next call look again.
  pendingVersion_ = version;
}

void Scene::Update(float dt) {
  RunPendingStarts();
  // The active components are collected again only after the tree changed: a still screen has
  // hundreds of them and nothing else to do in a frame.
  std::vector<Component*> comps = std::move(updateList_);
  if (updateVersion_ != treeVersion_) {
    comps.clear();
    CollectActive(root_.get(), comps);
    updateVersion_ = treeVersion_;
  }
  // Every collected component is active; only an update that switches objects on or off makes
  // the walk up the parents worth doing for the rest of the list.
  const std::uint64_t changes = activityChanges_;
  for (Component* c : comps)
    if (c->started_ && c->updates_ && (activityChanges_ == changes || c->gameObject()->activeInHierarchy()))
      c->Update(dt);
  // Most kinds have nothing to do in a frame; once they have shown it they leave the list.
  std::erase_if(comps, [](const Component* c) { return c->started_ && !c->updates_; });
  updateList_ = std::move(comps);
}

void Scene::CollectGarbage() { graveyard_.clear(); }

GameObject* Scene::HitTest(Vec2 p) const {
  GameObject* hit = nullptr;
  // Beyond the canvas only what reaches the window is there to be tapped.
  const bool beyond = std::fabs(p.x) > referenceResolution.x / 2 || std::fabs(p.y) > referenceResolution.y / 2;
  std::function<void(GameObject*, bool)> walk = [&](GameObject* o, bool reaches) {
    if (!o->activeSelf() || o->destroyed()) return;
    bool catches = false, clips = false;
    for (auto& c : o->components()) {
      if (!c->AllowsTouches()) return;  // the touch switch decides for the whole group
      catches = catches || c->CatchesTaps();
      clips = clips || c->ClipsChildren();
      reaches = reaches || c->ReachesWindow();
    }
    const Rect r = o->WorldRect();
    if (clips && !r.Contains(p)) return;  // what is cut away takes no taps
    if (catches && r.Contains(p) && (reaches || !beyond)) hit = o;  // later in draw order wins
    for (auto& ch : o->children()) walk(ch.get(), reaches);
  };
  walk(root_.get(), false);
  return hit;
}

PointerHandler* Scene::ClickHandlerFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->HandlesClick()) return h;
  return nullptr;
}

PointerHandler* Scene::DragHandlerFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->HandlesDrag()) return h;
  return nullptr;
}

namespace {
std::weak_ptr<const void> LifeOf(PointerHandler* h) {
  auto* c = dynamic_cast<Component*>(h);
  return c && c->gameObject() ? c->gameObject()->LifeToken() : std::weak_ptr<const void>{};
}
}  // namespace

void Scene::Hover(Vec2 p) {
  GameObject* hit = HitTest(p);
  PointerHandler* h = hit ? ClickHandlerFor(hit) : nullptr;
  hover_ = h;
  hoverLife_ = LifeOf(h);
}

void Scene::PointerLeave() {
  hover_ = nullptr;
  hoverLife_.reset();
}

const PointerHandler* Scene::pressed() const {
  if (!press_ || press_->dragging || !press_->click || press_->clickLife.expired()) return nullptr;
  return hovered() == press_->click ? press_->click : nullptr;
}

void Scene::PointerDown(Vec2 p) {
  Hover(p);
  GameObject* hit = HitTest(p);
  Press press;
  press.start = press.last = p;
  if (hit) {
    press.click = ClickHandlerFor(hit);
    press.drag = DragHandlerFor(hit);
    press.clickLife = LifeOf(press.click);
    press.dragLife = LifeOf(press.drag);
    if (press.click) press.click->OnPointerDown(p);
    if (press.drag && press.drag != press.click) press.drag->OnPointerDown(p);
  }
  press_ = press;
}

void Scene::PointerMove(Vec2 p) {
  Hover(p);
  if (!press_) return;
  Press& pr = *press_;
  const Vec2 delta = p - pr.last;
  pr.last = p;
  if (!pr.drag || pr.dragLife.expired()) return;
  if (!pr.dragging) {
    const Vec2 d = p - pr.start;
    if (std::hypot(d.x, d.y) < dragThreshold) return;
    pr.dragging = true;
    pr.drag->OnBeginDrag(pr.start);
    pr.drag->OnDrag(p, p - pr.start);
    return;
  }
  pr.drag->OnDrag(p, delta);
}

void Scene::PointerUp(Vec2 p) {
  if (!press_) return;
  Hover(p);
  Press pr = *press_;
  press_.reset();
  if (pr.dragging) {
    if (!pr.dragLife.expired()) pr.drag->OnEndDrag(p);
    return;
  }
  if (!pr.click || pr.clickLife.expired()) return;
  // A tap counts when it is released over the same handler it was pressed on.
  GameObject* hit = HitTest(p);
  if (hit && ClickHandlerFor(hit) == pr.click) pr.click->OnPointerClick(p);
}

}  // namespace engine
