// Scene: root objects, finding by path, loading state.
#include "engine/scene/scene.hpp"

#include <algorithm>

namespace engine {

Scene::~Scene() { roots_.clear(); }

SceneObject* Scene::CreateObject(std::string name, bool active) {
  auto o = std::make_unique<SceneObject>(std::move(name));
  // Set before Adopt, so that the RefreshActive call there already finds the wanted state.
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

// Ownership passes to the caller. A pointer that is not a root here, a child object for one, gives
// null and changes nothing.
std::unique_ptr<SceneObject> Scene::Release(SceneObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  roots_.erase(it);
  out->SetScene(nullptr);
  out->RefreshActive();
  return out;
}

// For "a/b/c" the head is "a" and that root's own Find gets "b/c". Roots may share a name: when
// one lacks the rest of the path, the next is tried.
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

std::size_t Scene::CountObjects() const {
  std::size_t count = 0;
  std::vector<const SceneObject*> stack;
  for (const auto& r : roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    ++count;
    for (const auto& c : o->children_) stack.push_back(c.get());
  }
  return count;
}

std::size_t Scene::FreeObjects(std::size_t budget) {
  std::size_t freed = 0;
  for (; freed < budget && !roots_.empty(); ++freed) {
    // Walks down the last children to a leaf. With a budget of 2, a lone root with two leaf
    // children loses the second child, then the first, and stays itself for the next call.
    SceneObject* o = roots_.back().get();
    while (!o->children_.empty()) o = o->children_.back().get();
    SceneObject* parent = o->parent_;
    if (!parent) {
      roots_.pop_back();
      continue;
    }
    // The parent's transform holds a plain pointer to this one, so it must go before the object
    // does. It is normally last here too; the search covers a differing order.
    auto& tc = parent->transform_.children_;
    if (!tc.empty() && tc.back() == &o->transform_) tc.pop_back();
    else tc.erase(std::remove(tc.begin(), tc.end(), &o->transform_), tc.end());
    o->parent_ = nullptr;
    o->transform_.parent_ = nullptr;
    // This destroys the object: the descent took the back child at each level, so it is the
    // parent's last.
    parent->children_.pop_back();
  }
  return freed;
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
