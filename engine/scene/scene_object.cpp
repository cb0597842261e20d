// SceneObject: hierarchy, activation and the lifecycle calls it implies, destruction, copying.
#include "engine/scene/scene_object.hpp"

#include <algorithm>

#include "engine/scene/runtime.hpp"
#include "engine/scene/fault.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace {
// The run whose lists an object's behaviours join: its scene's. A detached object has none of
// its own; what it does meanwhile (a destroy queued, a routine started) goes to the current run.
Runtime* Home(const SceneObject& o) {
  Runtime* own = o.runtime();
  return own ? own : Runtime::CurrentOrNull();
}
}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

Runtime* SceneObject::runtime() const { return scene_ ? scene_->runtime() : nullptr; }

SceneObject::~SceneObject() {
  Runtime* rt = Home(*this);
  if (rt && destroySlot_ >= 0) rt->Unqueue(this);
  // Children first, then our behaviours (each stops its routines and leaves the update list).
  children_.clear();
  for (auto& b : behaviours_)
    if (b->live_) {
      b->live_ = false;
      if (rt) rt->BecameDead(b.get());
    }
  behaviours_.clear();
}

void SceneObject::Attach(std::unique_ptr<SceneBehaviour> b) {
  b->owner_ = this;
  SceneBehaviour* raw = b.get();
  behaviours_.push_back(std::move(b));
  if (activeInHierarchy_) {
    raw->awoken_ = true;
    fault::Guard(*raw, "Awake", [&] { raw->Awake(); });
    if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_ && !raw->live_) {
      raw->live_ = true;
      fault::Guard(*raw, "OnEnable", [&] { raw->OnEnable(); });
      Home(*this)->BecameLive(raw);
    }
  }
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

// Recomputes activeInHierarchy for this subtree and runs the lifecycle calls it implies:
// awake once when first active, enable/disable on each change of a behaviour's liveness.
void SceneObject::RefreshActive() {
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded());
  const bool now = activeSelf_ && parentActive && !destroyed_;
  // Inactive before and after: nothing in the subtree is live or changes (a live behaviour needs
  // its object active in the hierarchy, and so does every object below an active one), so an
  // inactive crowd costs nothing when its scene or an ancestor is switched off.
  if (!now && !activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Index loops: a callback may add behaviours or children.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    SceneBehaviour* b = behaviours_[i].get();
    if (now && !b->awoken_) {
      b->awoken_ = true;
      fault::Guard(*b, "Awake", [&] { b->Awake(); });
    }
    const bool live = now && activeInHierarchy_ && b->enabled_ && !b->destroyed_;
    if (live && !b->live_) {
      b->live_ = true;
      fault::Guard(*b, "OnEnable", [&] { b->OnEnable(); });
      Home(*this)->BecameLive(b);
    } else if (!live && b->live_) {
      b->live_ = false;
      fault::Guard(*b, "OnDisable", [&] { b->OnDisable(); });
      Home(*this)->BecameDead(b);
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive();
}

void SceneObject::SetScene(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetScene(scene);
}

SceneObject* SceneObject::AddChild(std::string name) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  return AdoptChild(std::move(child), false);
}

SceneObject* SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, bool worldPositionStays) {
  SceneObject* raw = child.get();
  const Vec3 wp = raw->transform_.position();
  const Quat wr = raw->transform_.rotation();
  raw->parent_ = this;
  raw->transform_.parent_ = &transform_;
  transform_.children_.push_back(&raw->transform_);
  children_.push_back(std::move(child));
  if (worldPositionStays) {
    raw->transform_.SetPosition(wp);
    raw->transform_.SetRotation(wr);
  }
  raw->transform_.MarkDirty();
  raw->SetScene(scene_);
  raw->RefreshActive();
  return raw;
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  std::unique_ptr<SceneObject> out = TakeChild(child);
  if (!out) return nullptr;
  // Held by the caller now, like a template: out of the scene (so the end of the frame never
  // frees in it, and no pointer to a scene that may go first is kept) and inactive.
  out->SetScene(nullptr);
  out->RefreshActive();
  return out;
}

std::unique_ptr<SceneObject> SceneObject::TakeChild(SceneObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  children_.erase(it);
  auto& tc = transform_.children_;
  tc.erase(std::remove(tc.begin(), tc.end(), &child->transform_), tc.end());
  child->parent_ = nullptr;
  child->transform_.parent_ = nullptr;
  child->transform_.MarkDirty();
  return out;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->transform_.IsChildOf(&transform_)) return;  // would make a cycle
  if (!parent && !scene_) return;  // a detached object has no scene root to move to
  const Vec3 wp = transform_.position();
  const Quat wr = transform_.rotation();
  const Vec3 ws = transform_.lossyScale();
  Scene* scene = scene_;
  std::unique_ptr<SceneObject> self;
  if (parent_) self = parent_->TakeChild(this);  // stays in the scene while it moves
  else if (scene) self = scene->Release(this);
  if (!self) return;  // a detached root is owned by its creator; adopt it instead
  if (parent) {
    SceneObject* raw = parent->AdoptChild(std::move(self), false);
    if (worldPositionStays) {
      raw->transform_.SetPosition(wp);
      raw->transform_.SetRotation(wr);
      const Vec3 ps = parent->transform_.lossyScale();
      raw->transform_.SetLocalScale(ws / ps);
    }
  } else if (scene) {
    SceneObject* raw = scene->Adopt(std::move(self));
    if (worldPositionStays) {
      raw->transform_.SetLocalPosition(wp);
      raw->transform_.SetLocalRotation(wr);
      raw->transform_.SetLocalScale(ws);
    }
  }
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& c : children_) {
    if (c->name_ == head) {
      if (slash == std::string_view::npos) return c.get();
      if (SceneObject* f = c->Find(path.substr(slash + 1))) return f;
    }
  }
  return nullptr;
}

void SceneObject::DestroyBehaviour(SceneBehaviour* b) {
  if (!b || b->owner_ != this || b->destroyed_) return;
  b->destroyed_ = true;
  if (b->live_) {
    b->live_ = false;
    fault::Guard(*b, "OnDisable", [&] { b->OnDisable(); });
    Home(*this)->BecameDead(b);
  }
  if (Runtime* rt = Home(*this)) rt->QueueDestroyed(b);
}

void SceneObject::Destroy(SceneObject* object) {
  if (!object || object->destroyed_) return;
  object->MarkDestroyed();
  if (Runtime* rt = Home(*object)) rt->QueueDestroyed(object);
}

void SceneObject::MarkDestroyed() {
  destroyed_ = true;
  RefreshActive();  // disables every live behaviour of the subtree now
  for (auto& c : children_) c->MarkDestroyed();
  for (auto& b : behaviours_) b->destroyed_ = true;
}

namespace {
// Moves the destroyed entries of `list` to the end of `doomed`, keeping the order of the rest.
template <class Owner>
void TakeDestroyed(std::vector<std::unique_ptr<Owner>>& list, std::vector<std::unique_ptr<Owner>>& doomed) {
  auto keep = std::stable_partition(list.begin(), list.end(), [](const auto& o) { return !o->destroyed(); });
  for (auto it = keep; it != list.end(); ++it) doomed.push_back(std::move(*it));
  list.erase(keep, list.end());
}
}  // namespace

void SceneObject::FreeQueued(std::vector<SceneObject*>& queue) {
  // No callback runs until the queue is emptied and every freed object is detached: nothing
  // can delete or queue an object under our feet meanwhile.
  std::vector<SceneObject*> parents;
  std::vector<Scene*> scenes;
  for (SceneObject* o : queue) {
    if (!o) continue;
    o->destroySlot_ = -1;
    if (!o->scene_ || !o->destroyed_) continue;  // a detached object belongs to its holder
    if (o->scene_->unloaded_) continue;          // freed with its unloaded scene, without OnDestroy
    bool freedWithAncestor = false;
    for (const SceneObject* p = o->parent_; p && !freedWithAncestor; p = p->parent_)
      freedWithAncestor = p->destroyed_;
    if (freedWithAncestor) continue;
    if (o->parent_) {
      if (!o->parent_->freeingChildren_) {
        o->parent_->freeingChildren_ = true;
        parents.push_back(o->parent_);
      }
    } else if (std::find(scenes.begin(), scenes.end(), o->scene_) == scenes.end()) {
      scenes.push_back(o->scene_);
    }
  }
  queue.clear();
  std::vector<std::unique_ptr<SceneObject>> doomed;
  for (SceneObject* p : parents) {
    p->freeingChildren_ = false;
    const std::size_t first = doomed.size();
    TakeDestroyed(p->children_, doomed);
    auto& tc = p->transform_.children_;
    tc.erase(std::remove_if(tc.begin(), tc.end(), [](const Transform* t) { return t->sceneObject()->destroyed_; }),
             tc.end());
    for (std::size_t i = first; i < doomed.size(); ++i) {
      doomed[i]->parent_ = nullptr;
      doomed[i]->transform_.parent_ = nullptr;
    }
  }
  for (Scene* scene : scenes) TakeDestroyed(scene->roots_, doomed);
  for (auto& o : doomed) o->NotifyDestroy();
  doomed.clear();
}

void SceneObject::FreeBehaviour(SceneBehaviour* b) {
  auto it = std::find_if(behaviours_.begin(), behaviours_.end(), [&](const auto& p) { return p.get() == b; });
  if (it == behaviours_.end()) return;
  std::unique_ptr<SceneBehaviour> owned = std::move(*it);
  behaviours_.erase(it);
  if (owned->awoken_) fault::Guard(*owned, "OnDestroy", [&] { owned->OnDestroy(); });
}

void SceneObject::NotifyDestroy() {
  for (auto& c : children_) c->NotifyDestroy();
  for (auto& b : behaviours_)
    if (b->awoken_) fault::Guard(*b, "OnDestroy", [&] { b->OnDestroy(); });
}

void SceneObject::CloneInto(const SceneObject& src, SceneObject& dst, CloneMap& map) {
  map.Add(&src, &dst);
  map.Add(&src.transform_, &dst.transform_);
  dst.layer = src.layer;
  dst.tag = src.tag;
  dst.activeSelf_ = src.activeSelf_;
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  dst.transform_.MarkDirty();
  for (const auto& b : src.behaviours_) {
    if (b->destroyed_) continue;
    std::unique_ptr<SceneBehaviour> copy = b->CloneBehaviour();
    copy->owner_ = &dst;
    map.Add(b.get(), copy.get());
    dst.behaviours_.push_back(std::move(copy));
  }
  for (const auto& c : src.children_) {
    if (c->destroyed_) continue;
    auto child = std::make_unique<SceneObject>(c->name_);
    CloneInto(*c, *child, map);
    child->parent_ = &dst;
    child->transform_.parent_ = &dst.transform_;
    dst.transform_.children_.push_back(&child->transform_);
    dst.children_.push_back(std::move(child));
  }
}

namespace {
void RemapAll(SceneObject& o, const CloneMap& map) {
  for (const auto& b : o.behaviours()) b->OnCloned(map);
  for (const auto& c : o.children()) RemapAll(*c, map);
}
}  // namespace

std::unique_ptr<SceneObject> SceneObject::Clone(const SceneObject& original, CloneMap* mapOut) {
  CloneMap local;
  CloneMap& map = mapOut ? *mapOut : local;
  auto copy = std::make_unique<SceneObject>(original.name_);
  CloneInto(original, *copy, map);
  RemapAll(*copy, map);
  return copy;
}

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent) {
  auto copy = SceneObject::Clone(original);
  if (parent) return parent->AdoptChild(std::move(copy), false);
  Scene* scene = Runtime::Current().scenes().activeScene();
  return scene ? scene->Adopt(std::move(copy)) : nullptr;
}

SceneObject* InstantiateInactive(const SceneObject& original, SceneObject* parent) {
  auto copy = SceneObject::Clone(original);
  copy->SetActive(false);  // detached, so nothing of it is live: no callback runs
  if (parent) return parent->AdoptChild(std::move(copy), false);
  Scene* scene = Runtime::Current().scenes().activeScene();
  return scene ? scene->Adopt(std::move(copy)) : nullptr;
}

SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         SceneObject* parent) {
  auto copy = SceneObject::Clone(original);
  copy->transform().SetLocalPosition(position);
  copy->transform().SetLocalRotation(rotation);
  SceneObject* raw = copy.get();
  if (parent) {
    parent->AdoptChild(std::move(copy), false);
    raw->transform().SetPosition(position);
    raw->transform().SetRotation(rotation);
    return raw;
  }
  Scene* scene = Runtime::Current().scenes().activeScene();
  return scene ? scene->Adopt(std::move(copy)) : nullptr;
}

}  // namespace engine
