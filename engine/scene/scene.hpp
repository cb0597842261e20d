// A scene: a named set of root scene objects that is loaded and unloaded as one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.hpp"

namespace engine {

class Runtime;

class Scene {
 public:
  explicit Scene(std::string name, Runtime* runtime = nullptr) : name_(std::move(name)), runtime_(runtime) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  // Unloaded and waiting to be freed: its objects are freed with it, never by Destroy's queue.
  bool isUnloaded() const { return unloaded_; }
  // The run this scene belongs to (the runtime whose scene manager made it).
  Runtime* runtime() const { return runtime_; }

  // Creates a root object of this scene (active unless `active` is false).
  SceneObject* CreateObject(std::string name, bool active = true);
  // Takes a detached object (a template copy, say) as a root object.
  SceneObject* Adopt(std::unique_ptr<SceneObject> object);
  // Hands a root object back, detached.
  std::unique_ptr<SceneObject> Release(SceneObject* root);

  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // Every object of the scene, roots and all below them.
  std::size_t CountObjects() const;
  // A root object by name, or a path "root/child/...". Inactive objects are found too.
  SceneObject* Find(std::string_view path) const;

  template <class T>
  std::vector<T*> FindBehaviours(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& r : roots_) {
      auto part = r->GetBehavioursInChildren<T>(includeInactive);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
  template <class T>
  T* FindBehaviour(bool includeInactive = false) const {
    for (const auto& r : roots_)
      if (T* t = r->GetBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

 private:
  friend class SceneManager;
  friend class SceneObject;
  void SetLoaded(bool loaded);
  // An unloaded scene's teardown: frees up to `budget` objects, each once it has no children
  // left (the last child of the last root first), so that the work is bounded whatever the size
  // of one subtree. Returns how many it freed.
  std::size_t FreeObjects(std::size_t budget);

  std::string name_;
  Runtime* runtime_;
  bool loaded_ = false;
  bool unloaded_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
