#include "engine/navigation.hpp"

#include <algorithm>

#include "engine/scene.hpp"

namespace engine {
namespace {

// Where an object is drawn: the sibling index of each of its ancestors from the root down. A
// later path is drawn later, so over an earlier one.
std::vector<std::size_t> DrawPath(const GameObject* o) {
  // For the third child of the root's first child the path is {0, 2}. Paths compare
  // lexicographically, so a parent's shorter path sorts before those of its descendants.
  std::vector<std::size_t> path;
  for (; o && o->parent(); o = o->parent()) {
    const auto& siblings = o->parent()->children();
    const auto at = std::find_if(siblings.begin(), siblings.end(), [o](const auto& c) { return c.get() == o; });
    path.push_back(static_cast<std::size_t>(at - siblings.begin()));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

Navigation::Navigation() : transitions_(std::make_shared<int>(0)) {}

void Navigation::PlaceScreen(std::string_view name, const GameObject* root) {
  for (auto& [placedName, placedRoot] : placed_)
    if (placedName == name) {
      placedRoot = root;
      return;
    }
  placed_.emplace_back(name, root);
}

std::string Navigation::PlacedScreenOf(const GameObject* object) const {
  for (const GameObject* o = object; o; o = o->parent())
    for (const auto& [name, root] : placed_)
      if (root == o) return name;
  return {};
}

void Navigation::ShowScreen(std::string_view name) {
  if (Showing(name)) return;
  screens_.emplace_back(name);
  // Another screen shows: what waited on a hidden one goes.
  for (const auto& [placedName, root] : placed_)
    if (!Showing(placedName)) CloseLayersOf(placedName);
  Changed();
}

void Navigation::HideScreen(std::string_view name) {
  const auto it = std::find(screens_.begin(), screens_.end(), name);
  if (it == screens_.end()) return;
  screens_.erase(it);
  CloseLayersOf(name);
  Changed();
}

void Navigation::CloseLayersOf(std::string_view screen) {
  // Switching a layer off closes it (LayerRole), which changes the stack: collect first.
  std::vector<GameObject*> closing;
  for (const Layer& l : layers_)
    if (l.screen == screen) closing.push_back(l.object);
  for (GameObject* o : closing) o->SetActive(false);
}

bool Navigation::Showing(std::string_view name) const {
  return std::find(screens_.begin(), screens_.end(), name) != screens_.end();
}

Navigation::Transition& Navigation::Transition::operator=(Transition&& o) noexcept {
  if (this != &o) {
    // The transition this handle already held ends before the new one is taken over, or its count
    // would never come down.
    End();
    count_ = std::move(o.count_);
    o.count_.reset();
    nav_ = o.nav_;
  }
  return *this;
}

void Navigation::Transition::End() {
  // Handles hold the count weakly: once the Navigation is gone the lock fails and nav_ is not
  // touched. Clearing count_ before Changed makes a second End, even from a watcher, do nothing.
  const std::shared_ptr<int> count = count_.lock();
  count_.reset();
  if (!count) return;
  --*count;
  nav_->Changed();
}

Navigation::Transition Navigation::BeginTransition() {
  ++*transitions_;
  Changed();
  return Transition(transitions_, this);
}

bool Navigation::Open(std::string_view role, GameObject* object, std::function<void()> back) {
  if (!object) return false;
  const auto it = std::find_if(layers_.begin(), layers_.end(), [object](const Layer& l) { return l.object == object; });
  if (it != layers_.end()) {
    it->role = std::string(role);
    it->back = std::move(back);
  } else {
    std::string screen = PlacedScreenOf(object);
    if (!screen.empty()) {
      // Between screens (none shown) a screen being set up behind the overlay takes its layers,
      // as the tip page at a level start.
      const bool hiddenBehindAnother = !Showing(screen) && !screens_.empty();
      const bool beingLeft = Showing(screen) && InTransition();
      if (hiddenBehindAnother || beingLeft) return false;
    } else if (screens_.size() == 1 && !InTransition()) {
      screen = screens_.front();
    }
    layers_.push_back({std::string(role), object, std::move(back), std::move(screen)});
  }
  Sort();
  Changed();
  return true;
}

void Navigation::Close(const GameObject* object) {
  const auto it = std::find_if(layers_.begin(), layers_.end(), [object](const Layer& l) { return l.object == object; });
  if (it == layers_.end()) return;
  layers_.erase(it);
  Changed();
}

bool Navigation::IsOpen(std::string_view role) const {
  return std::any_of(layers_.begin(), layers_.end(), [role](const Layer& l) { return l.role == role; });
}

bool Navigation::OpenBesides(std::initializer_list<std::string_view> roles) const {
  return std::any_of(layers_.begin(), layers_.end(), [roles](const Layer& l) {
    return std::find(roles.begin(), roles.end(), l.role) == roles.end();
  });
}

void Navigation::Sort() {
  std::vector<std::pair<std::vector<std::size_t>, Layer>> keyed;
  keyed.reserve(layers_.size());
  // Paths are worked out afresh for each layer, as siblings may have moved since the last Open.
  for (Layer& l : layers_) keyed.emplace_back(DrawPath(l.object), std::move(l));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  layers_.clear();
  for (auto& k : keyed) layers_.push_back(std::move(k.second));
}

void Navigation::Watch(Owner owner, std::function<void()> fn) { watchers_.push_back({std::move(owner), std::move(fn)}); }

void Navigation::Changed() {
  if (silent_) return;
  std::erase_if(watchers_, [](const Watcher& w) { return w.owner.expired(); });
  // A watcher may change the state again (and so call this again): walk a copy.
  const std::vector<Watcher> now = watchers_;
  // An earlier watcher in this pass may have ended a later one's owner, so each is checked again
  // just before its call.
  for (const Watcher& w : now)
    if (!w.owner.expired()) w.fn();
}

// ---- LayerRole ----

void LayerRole::OnEnable() {
  Scene* s = gameObject()->scene();
  // A screen that does not take the layer: it goes off again before anything draws it.
  if (s && !s->navigation().Open(role, gameObject(), back)) gameObject()->SetActive(false);
}

void LayerRole::OnDisable() {
  if (Scene* s = gameObject()->scene()) s->navigation().Close(gameObject());
}

// Close finds nothing for an object already taken out and notifies nobody, so running after
// OnDisable does no harm.
void LayerRole::OnDestroy() { OnDisable(); }

LayerRole* MarkLayer(GameObject* object, std::string role, std::function<void()> back) {
  if (!object) return nullptr;
  LayerRole* layer = object->GetComponent<LayerRole>();
  if (!layer) layer = object->AddComponent<LayerRole>();
  layer->role = std::move(role);
  layer->back = std::move(back);
  Scene* s = object->scene();
  if (s && s->begun() && object->activeInHierarchy() && !s->navigation().Open(layer->role, object, layer->back))
    object->SetActive(false);
  return layer;
}

}  // namespace engine
