#include "engine/engine.hpp"

#include <cassert>
#include <stdexcept>

#include "engine/log.hpp"

namespace engine {

namespace {
// The engine whose frame or scene load runs on this thread, and the engines made on it, oldest first.
thread_local Engine* running = nullptr;
thread_local std::vector<Engine*> made;
}  // namespace

Engine* Engine::InUse() { return running ? running : made.empty() ? nullptr : made.front(); }

Engine::InUseScope::InUseScope(Engine& e) : previous_(running) { running = &e; }
Engine::InUseScope::~InUseScope() { running = previous_; }

Engine::Engine() { made.push_back(this); }

Engine::~Engine() {
  {
    InUseScope use(*this);
    // The scene's components may still talk to the timeline while they are destroyed.
    scene_.reset();
    // Requests still under way would otherwise resume routines of this engine's timeline later.
    if (services.http) services.http->Abandon();
    // Routines and tweens end before the run's state they may hold a turn or a pointer in.
    timeline_.StopAllRoutines();
    timeline_.CancelAll();
    services.registry.Clear();
  }
  std::erase(made, this);
}

Engine& Component::engine() const {
  Scene* s = owner_ ? owner_->scene() : nullptr;
  if (!s || !s->engine()) throw std::logic_error("component is not in a scene an engine loaded");
  return *s->engine();
}
Services& Component::services() const { return engine().services; }
Timeline& Component::tweens() const { return engine().timeline(); }
PreferenceStore& Component::prefs() const { return *engine().services.prefs; }
Random& Component::random() const { return *engine().services.random; }
Random& Component::cosmeticRandom() const { return engine().cosmeticRandom(); }
Engine* Component::loadedEngine() const {
  Scene* s = owner_ ? owner_->scene() : nullptr;
  return s ? s->engine() : nullptr;
}
Engine* Component::runEngine() const {
  Engine* e = loadedEngine();
  return e ? e : Engine::InUse();
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  registry_.push_back({std::move(name), std::move(builder)});
}

int Engine::ScenePosition(std::string_view name) const {
  for (std::size_t i = 0; i < registry_.size(); ++i)
    if (registry_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Engine::LoadScene(int position) {
  if (position < 0 || position >= static_cast<int>(registry_.size())) {
    LogError("scene " + std::to_string(position) + " is not registered");
    return;
  }
  pendingScene_ = position;
  // Within a frame, or while a scene is being set up (a component that loads the next scene
  // as it starts), the switch waits until that is done.
  if (!inFrame_ && !switching_) {
    InUseScope use(*this);
    SwitchScene();
  }
}

void Engine::LoadScene(std::string_view name) {
  const int pos = ScenePosition(name);
  if (pos < 0) {
    LogError("scene \"" + std::string(name) + "\" is not registered");
    return;
  }
  LoadScene(pos);
}

void Engine::SwitchScene() {
  if (switching_) return;
  switching_ = true;
  while (pendingScene_) BuildPendingScene();
  switching_ = false;
}

void Engine::BuildPendingScene() {
  const int pos = *pendingScene_;
  pendingScene_.reset();
  // A scene change ends every tween and routine of the old scene.
  timeline_.CancelAll();
  timeline_.StopAllRoutines();
  input_.clear();
  scene_.reset();
  scene_ = std::make_unique<Scene>(registry_[pos].name);
  scene_->SetEngine(this);
  if (services.audio) services.audio->FollowClock(&timeline_);
  registry_[pos].build(*scene_);
  scene_->Begin();
  // The new scene's first update is where it says what it waits for: it runs at once.
  frameRequested_ = true;
}

void Engine::PushPointerDown(Vec2 p) {
  Observe({InputEvent::Kind::Down, p});
  input_.push_back({Input::Kind::Down, p});
}
void Engine::PushPointerMove(Vec2 p) {
  Observe({InputEvent::Kind::Move, p});
  input_.push_back({Input::Kind::Move, p});
}
void Engine::PushPointerUp(Vec2 p) {
  Observe({InputEvent::Kind::Up, p});
  input_.push_back({Input::Kind::Up, p});
}
void Engine::PushPointerLeave() {
  Observe({InputEvent::Kind::Leave});
  input_.push_back({Input::Kind::Leave, {}});
}
void Engine::PushBackKey() {
  Observe({InputEvent::Kind::Back});
  input_.push_back({Input::Kind::Back, {}});
}
void Engine::PushKey(KeyPress k) {
  Observe({InputEvent::Kind::Key, {}, k});
  input_.push_back({Input::Kind::Key, {}, k});
}
void Engine::PushWheel(int notches) {
  Observe({InputEvent::Kind::Wheel, {}, {}, notches});
  input_.push_back({Input::Kind::Wheel, {}, {}, notches});
}

bool Engine::KeyPressed(Key k, char letter) const {
  for (const KeyPress& p : keysDown_)
    if (p.key == k && (k != Key::Letter || p.letter == letter)) return true;
  return false;
}

void Engine::Frame(double dt) {
  InUseScope use(*this);
  // The silent device keeps its voices' time on the game clock (the device may be swapped).
  if (services.audio) services.audio->FollowClock(&timeline_);
  inFrame_ = true;
  ++frames_;
  frameRequested_ = false;
  frameWanted_.reset();
  backDown_ = false;
  keysDown_.clear();
  wheel_ = 0;
  // Finished network requests resume their routines in this frame's timeline step.
  if (services.http) services.http->Deliver();
  if (services.gameClockTimers) services.gameClockTimers(timeline_.Now());
  auto pending = std::move(input_);
  input_.clear();
  for (const Input& in : pending) {
    if (!scene_) break;
    switch (in.kind) {
      case Input::Kind::Down:
        focus_.Hide();
        scene_->PointerDown(in.p);
        break;
      case Input::Kind::Move: scene_->PointerMove(in.p); break;
      case Input::Kind::Up: scene_->PointerUp(in.p); break;
      case Input::Kind::Leave: scene_->PointerLeave(); break;
      case Input::Kind::Back: backDown_ = true; break;
      case Input::Kind::Key:
        // What the focus used (moving the ring, pressing a button) is not the components' to use again.
        if (!focus_.OnKey(*scene_, in.key)) keysDown_.push_back(in.key);
        break;
      case Input::Kind::Wheel: wheel_ += in.notches; break;
    }
  }
  if (scene_) scene_->Update(static_cast<float>(dt));
  timeline_.Advance(dt);
  // What this frame switched on starts before the frame is drawn.
  if (scene_) scene_->RunPendingStarts();
  if (scene_) scene_->CollectGarbage();
  inFrame_ = false;
  SwitchScene();
}

std::optional<double> Engine::NextWakeIn() const {
  if (frameRequested_ || !input_.empty() || pendingScene_) return 0.0;
  std::optional<double> due = timeline_.NextDueIn();
  if (frameWanted_ && (!due || *frameWanted_ < *due)) due = frameWanted_;
  return due;
}

void Engine::TapAt(Vec2 p) {
  PushPointerDown(p);
  PushPointerUp(p);
}

GameObject* Engine::Tap(std::string_view objectName) {
  GameObject* o = scene_ ? scene_->Find(objectName) : nullptr;
  if (!o) return nullptr;
  const Rect r = o->WorldRect();
  TapAt({r.x, r.y});
  return o;
}

void Engine::RunFor(double seconds, double step) {
  const double end = timeline_.Now() + seconds - 1e-9;
  do {
    Frame(step);
  } while (timeline_.Now() < end);
}

}  // namespace engine
