// Scene: root objects, finding by path, loading state.
#include "engine/scene/scene.hpp"

#include <algorithm>

namespace engine {

Scene::~Scene() { roots_.clear(); }

SceneObject* Scene::CreateObject(std::string name, bool active) {
  auto o = std::make_unique<SceneObject>(std::move(name));
  o->activeSelf_ = active;
  return Adopt(std::move(o));
}

SceneObject* Scene::Adopt(std::unique_ptr<SceneObject> object) {
  SceneObject* raw = object.get();
  raw->parent_ = nullptr;
  raw->transform_.parent_ = nullptr;
  raw->transform_.MarkDirty();
  roots_.push_back(std::move(object));
  raw->SetScene(this);
  raw->RefreshActive();
  return raw;
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  roots_.erase(it);
  out->SetScene(nullptr);
  out->RefreshActive();
  return out;
}

SceneObject* Scene::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name() != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (SceneObject* f = r->Find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

void Scene::SetLoaded(bool loaded) {
  loaded_ = loaded;
  // Over the roots of this moment: a behaviour woken here may move its root out of the scene
  // (DontDestroyOnLoad), which must not make the walk skip the root after it. Roots made
  // meanwhile were refreshed as they were adopted.
  std::vector<SceneObject*> roots;
  roots.reserve(roots_.size());
  for (const auto& r : roots_) roots.push_back(r.get());
  for (SceneObject* r : roots)
    if (r->scene_ == this) r->RefreshActive();
}

}  // namespace engine
