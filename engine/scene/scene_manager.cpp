// SceneManager: building scenes from their builders, replacing and additive loads.
#include "engine/scene/scene_manager.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

namespace {
constexpr const char* kPersistentName = "DontDestroyOnLoad";
}

SceneManager::SceneManager(Runtime* runtime) : runtime_(runtime) {}

SceneManager::~SceneManager() {
  // Scenes go last-loaded first, so objects of later scenes may still see earlier ones; the
  // unloaded ones were loaded before any of them.
  while (!scenes_.empty()) scenes_.pop_back();
  while (!unloaded_.empty()) unloaded_.pop_back();
}

std::int64_t SceneManager::Frame() const { return runtime_ ? runtime_->time().frameCount : 0; }

// Registering a name again replaces its builder; scenes already built from the old one stay as
// they are.
void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool SceneManager::LoadScene(const std::string& name) {
  if (!IsRegistered(name)) {
    log::Error("SceneManager: no scene named \"" + name + "\"");
    return false;
  }
  // Applied at the end of this frame: requested "before" this frame so the next apply takes it.
  pending_.push_back(Pending{name, LoadSceneMode::Single, std::make_shared<AsyncOperation>(), Frame() - 1});
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    log::Error("SceneManager: no scene named \"" + name + "\"");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back(Pending{name, mode, op, Frame()});
  return op;
}

// Skips the pending queue: in Single mode the other scenes are unloaded inside this call, so a
// caller must not go on using pointers to their objects across frames.
Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    log::Error("SceneManager: no scene named \"" + name + "\"");
    return nullptr;
  }
  return Build(name, mode);
}

// No builder runs and onSceneLoaded is not called. The new scene becomes active only when there is
// no active one.
Scene* SceneManager::CreateScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(name, runtime_));
  Scene* s = scenes_.back().get();
  s->SetLoaded(true);
  if (!active_) active_ = s;
  return s;
}

void SceneManager::UnloadScene(Scene* scene) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
  if (it == scenes_.end()) return;
  // Held locally and out of scenes_ before anything is disabled, so that callbacks run by
  // SetLoaded no longer find it through the manager, yet its objects still exist. A scene that is
  // not in scenes_, one already unloaded for instance, was ignored above.
  std::unique_ptr<Scene> gone = std::move(*it);
  scenes_.erase(it);
  if (active_ == scene) active_ = nullptr;
  if (persistent_ == scene) persistent_ = nullptr;
  gone->SetLoaded(false);  // disables everything while the whole scene still exists
  gone->unloaded_ = true;
  // Counted after the disabling, which may have moved roots elsewhere.
  unloadedObjects_ += gone->CountObjects();
  unloaded_.push_back(std::move(gone));
  if (!active_) {
    // There is no break, so the latest loaded scene wins. With only the persistent scene left,
    // none is active.
    for (auto& s : scenes_)
      if (s.get() != persistent_) active_ = s.get();
  }
}

void SceneManager::UnloadAllButPersistent() {
  // Collected first, because UnloadScene erases from scenes_ and would upset a walk over it.
  std::vector<Scene*> doomed;
  for (auto& s : scenes_)
    if (s.get() != persistent_) doomed.push_back(s.get());
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) UnloadScene(*it);
  // Also clears the persistent scene if SetActiveScene had chosen it.
  active_ = nullptr;
}

Scene* SceneManager::Build(const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) UnloadAllButPersistent();
  scenes_.push_back(std::make_unique<Scene>(name, runtime_));
  Scene* s = scenes_.back().get();
  // Callers check IsRegistered first, since at() throws for an unknown name.
  builders_.at(name)(*s);  // objects made while building wait for the load to be awoken
  s->SetLoaded(true);
  if (mode == LoadSceneMode::Single || !active_) active_ = s;
  if (onSceneLoaded) onSceneLoaded(*s);
  return s;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (const auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

// Made on first use and kept in scenes_, so the manager's lookups cover it like the others.
Scene& SceneManager::persistentScene() {
  if (!persistent_) {
    scenes_.push_back(std::make_unique<Scene>(kPersistentName, runtime_));
    persistent_ = scenes_.back().get();
    persistent_->SetLoaded(true);
  }
  return *persistent_;
}

void SceneManager::DontDestroyOnLoad(SceneObject* root) {
  // Only a root can move: a child, a detached object or null is left alone.
  if (!root || root->parent() || !root->scene()) return;
  Scene& target = persistentScene();
  if (root->scene() == &target) return;
  std::unique_ptr<SceneObject> owned = root->scene()->Release(root);
  if (owned) target.Adopt(std::move(owned));
}

// With two unloaded scenes of 1000 objects each and a budget of 1500, the first is emptied and
// dropped, the second loses 500, and 500 is returned.
std::size_t SceneManager::FreeUnloaded(std::size_t budget) {
  std::size_t freed = 0;
  while (!unloaded_.empty() && freed < budget) {
    Scene& scene = *unloaded_.front();
    freed += scene.FreeObjects(budget - freed);
    if (scene.roots().empty()) unloaded_.erase(unloaded_.begin());
  }
  // The min keeps the unsigned count from wrapping if more objects were freed than had been
  // counted.
  unloadedObjects_ = unloaded_.empty() ? 0 : unloadedObjects_ - std::min(freed, unloadedObjects_);
  return unloadedObjects_;
}

void SceneManager::ApplyPendingLoads() {
  const std::int64_t frame = Frame();
  // A load requested in this frame is applied at the end of the next one (it "loads" meanwhile).
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // In frame 10 LoadScene stores 9, which passes at the end of that same frame; LoadSceneAsync
    // stores 10, which passes only from frame 11.
    if (it->requestedFrame < frame) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Built from a separate list, because a builder or onSceneLoaded may request another load, and
  // that push into pending_ would invalidate an iterator over it. Such a request waits for a later
  // call. Loads are applied in the order requested, so a later Single load replaces what earlier
  // ones built.
  for (Pending& p : due) {
    p.op->scene = Build(p.name, p.mode);
    p.op->progress = 1.0f;
    // Set after Build returns, so onSceneLoaded still sees the operation as not done.
    p.op->isDone = true;
  }
}

// Scenes are searched in load order and the first match is returned, even if the active scene has
// one of the same path.
SceneObject* SceneManager::Find(std::string_view path) const {
  for (const auto& s : scenes_)
    if (SceneObject* o = s->Find(path)) return o;
  return nullptr;
}

}  // namespace engine
