// An object of the scene graph: a name, a transform, an active flag, a layer, behaviours and
// child objects. It owns its behaviours and its children.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class Runtime;
class Scene;

class SceneObject {
 public:
  explicit SceneObject(std::string name = "SceneObject");
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  int layer = 0;    // 0..31, for physics masks
  std::string tag;  // free text for finding objects

  // Active flags. An object is in play when it belongs to a loaded scene; templates and other
  // detached objects are never active in the hierarchy, whatever their own flag says.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Scene* scene() const { return scene_; }
  // The run of this object's scene; null for a detached object (a template, say).
  Runtime* runtime() const;
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

  // Creates a child (inactive children stay inactive in the hierarchy).
  SceneObject* AddChild(std::string name);
  // Moves this object under `parent` (or to its scene's root with null); ownership moves too.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  // Takes ownership of a detached object as a child.
  SceneObject* AdoptChild(std::unique_ptr<SceneObject> child, bool worldPositionStays = false);
  // Removes a child from this object and hands it back, detached: out of its scene and
  // inactive until it is adopted again (its behaviours are disabled now).
  std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

  // A direct child by name, or a path of names separated by '/'.
  SceneObject* Find(std::string_view path) const;

  template <class T, class... Args>
  T* AddBehaviour(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = b.get();
    Attach(std::move(b));
    return raw;
  }
  // The first behaviour of type T (or derived), or null.
  template <class T>
  T* GetBehaviour() const {
    for (const auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (const auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroyed_) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetBehaviourInChildren(bool includeInactive = false) const {
    if (!includeInactive && scene_ && !activeInHierarchy_) return nullptr;
    if (T* t = GetBehaviour<T>()) return t;
    for (const auto& c : children_)
      if (T* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // The same into `out` (emptied first), reusing its memory: for a caller that asks often.
  template <class T>
  void GetBehavioursInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    CollectInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetBehaviourInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetBehaviour<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<SceneBehaviour>>& behaviours() const { return behaviours_; }

  // Removes a behaviour at the end of the frame (disabled at once).
  void DestroyBehaviour(SceneBehaviour* b);

  // Marks the object and its subtree for destruction at the end of the frame, when the
  // runtime frees it (objects of a loaded scene; a detached object stays its holder's).
  static void Destroy(SceneObject* object);
  bool destroyed() const { return destroyed_; }

  // A deep copy of `original` with every behaviour's fields, references into the subtree
  // remapped to the copies. The copy is detached; place it with Instantiate or AdoptChild.
  static std::unique_ptr<SceneObject> Clone(const SceneObject& original, CloneMap* map = nullptr);

 private:
  friend class Scene;
  friend class Runtime;
  friend class SceneManager;
  friend class SceneBehaviour;

  void Attach(std::unique_ptr<SceneBehaviour> b);
  void SetScene(Scene* scene);
  // Unlinks a child from this object without leaving the scene (a move between parents).
  std::unique_ptr<SceneObject> TakeChild(SceneObject* child);
  void RefreshActive();
  void MarkDestroyed();
  // Frees the queued objects (end of frame): each leaves its parent or scene (one pass over
  // each parent's children, however many of them go), then OnDestroy runs over the subtrees
  // and they are deleted. Empties `queue` before any OnDestroy runs.
  static void FreeQueued(std::vector<SceneObject*>& queue);
  void FreeBehaviour(SceneBehaviour* b);
  void NotifyDestroy();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && scene_ && !activeInHierarchy_) return;
    for (const auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroyed_) out.push_back(t);
    for (const auto& c : children_) c->CollectInChildren<T>(out, includeInactive);
  }
  static void CloneInto(const SceneObject& src, SceneObject& dst, CloneMap& map);

  std::string name_;
  Transform transform_{this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool freeingChildren_ = false;  // listed for a pass over the children in FreeQueued
  int destroySlot_ = -1;          // index in the runtime's destroy queue, or -1
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneBehaviour>> behaviours_;
  std::vector<std::unique_ptr<SceneObject>> children_;
};

// Copies `original` into play: under `parent`, or at the root of the active scene.
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         SceneObject* parent = nullptr);
// Copies `original` into play like Instantiate, but inactive: none of the copy's behaviours
// wakes or is enabled until the copy is activated, which then runs exactly what a fresh copy
// runs. For making objects ahead of the moment they are needed.
SceneObject* InstantiateInactive(const SceneObject& original, SceneObject* parent = nullptr);

}  // namespace engine
