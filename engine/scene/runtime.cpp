// Runtime: the current-run registry, the start and update lists, the end-of-frame step.
#include "engine/scene/runtime.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/scene/fault.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;
}

std::size_t detail::NewRunStateId() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

Runtime::Runtime() : scenes_(std::make_unique<SceneManager>(this)), previous_(g_current) {
  g_current = this;
  scenes_->onSceneLoaded = [this](Scene&) { time_.timeSinceSceneLoad = 0.0f; };
}

Runtime::~Runtime() {
  scenes_.reset();  // behaviours leave the lists while those still exist
  // Out of the chain of runtimes made before one another, wherever this one sits in it: one
  // that goes before a later one must not leave that one pointing at it.
  if (g_current == this) {
    g_current = previous_;
  } else {
    for (Runtime* r = g_current; r; r = r->previous_)
      if (r->previous_ == this) {
        r->previous_ = previous_;
        break;
      }
  }
}

Runtime& Runtime::Current() {
  assert(g_current && "no engine::Runtime exists");
  return *g_current;
}
Runtime* Runtime::CurrentOrNull() { return g_current; }

void Runtime::BecameLive(SceneBehaviour* b) {
  ++liveCount_;
  if (b->updateSlot_ < 0 && b->HasUpdate()) {
    b->updateSlot_ = static_cast<int>(updateList_.size());
    updateList_.push_back(b);
  }
  if (!b->started_ && b->startSlot_ < 0) {
    b->startSlot_ = static_cast<int>(startList_.size());
    startList_.push_back(b);
  }
}

void Runtime::BecameDead(SceneBehaviour* b) {
  --liveCount_;
  if (b->updateSlot_ >= 0) {
    updateList_[static_cast<std::size_t>(b->updateSlot_)] = nullptr;
    b->updateSlot_ = -1;
    ++holes_;
  }
  if (b->startSlot_ >= 0) {
    startList_[static_cast<std::size_t>(b->startSlot_)] = nullptr;
    b->startSlot_ = -1;
  }
  // Closing up on every leave would make a scene's unload quadratic; half the list as holes
  // keeps a walk at most twice its live length between frames.
  if (updating_ == 0 && 2 * holes_ > updateList_.size()) Compact();
}

void Runtime::Compact() {
  if (holes_ == 0) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < updateList_.size(); ++r) {
    SceneBehaviour* b = updateList_[r];
    if (!b) continue;
    b->updateSlot_ = static_cast<int>(w);
    updateList_[w++] = b;
  }
  updateList_.resize(w);
  holes_ = 0;
}

void Runtime::StartPending() {
  ++updating_;
  // Start may make further behaviours live; they start in this same pass.
  for (std::size_t i = 0; i < startList_.size(); ++i) {
    SceneBehaviour* b = startList_[i];
    if (!b) continue;
    startList_[i] = nullptr;
    b->startSlot_ = -1;
    if (b->started_ || !b->live_) continue;
    b->started_ = true;
    fault::Guard(*b, "Start", [b] { b->Start(); });
  }
  startList_.clear();
  --updating_;
  Compact();
}

void Runtime::UpdateBehaviours() {
  ++updating_;
  const std::size_t count = updateList_.size();  // those made live meanwhile wait a frame
  for (std::size_t i = 0; i < count; ++i) {
    SceneBehaviour* b = updateList_[i];
    if (b && b->started_ && b->live_) fault::Guard(*b, "Update", [b] { b->Update(); });
  }
  --updating_;
  Compact();
}

void Runtime::EndOfFrame() {
  scenes_->ApplyPendingLoads();
  FreeDestroyed();
  scenes_->FreeUnloaded();
}

void Runtime::QueueDestroyed(SceneObject* o) {
  if (o->destroySlot_ >= 0) return;
  o->destroySlot_ = static_cast<int>(destroyedObjects_.size());
  destroyedObjects_.push_back(o);
}

void Runtime::QueueDestroyed(SceneBehaviour* b) {
  if (b->destroySlot_ >= 0) return;
  b->destroySlot_ = static_cast<int>(destroyedBehaviours_.size());
  destroyedBehaviours_.push_back(b);
}

void Runtime::Unqueue(SceneObject* o) {
  if (o->destroySlot_ < 0) return;
  destroyedObjects_[static_cast<std::size_t>(o->destroySlot_)] = nullptr;
  o->destroySlot_ = -1;
}

void Runtime::Unqueue(SceneBehaviour* b) {
  if (b->destroySlot_ < 0) return;
  destroyedBehaviours_[static_cast<std::size_t>(b->destroySlot_)] = nullptr;
  b->destroySlot_ = -1;
}

void Runtime::FreeDestroyed() {
  // OnDestroy may destroy more; that is freed in a further round, up to a bound, and whatever
  // is left waits for the next frame.
  for (int round = 0; round < 8 && (!destroyedObjects_.empty() || !destroyedBehaviours_.empty()); ++round) {
    if (!destroyedObjects_.empty()) SceneObject::FreeQueued(destroyedObjects_);
    // Behaviours destroyed on their own (their object lives on), in the order they were.
    for (std::size_t i = 0; i < destroyedBehaviours_.size(); ++i) {
      SceneBehaviour* b = destroyedBehaviours_[i];
      if (!b) continue;
      destroyedBehaviours_[i] = nullptr;
      b->destroySlot_ = -1;
      if (b->owner_ && b->owner_->scene() && !b->owner_->scene()->isUnloaded()) b->owner_->FreeBehaviour(b);
    }
    destroyedBehaviours_.clear();
  }
}

void Runtime::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  // A snapshot: a behaviour that hears it may make or end others. Objects are freed at the end
  // of a frame, never during this call.
  const std::vector<SceneBehaviour*> live = scenes_->FindBehaviours<SceneBehaviour>();
  for (SceneBehaviour* b : live)
    if (b->isActiveAndEnabled()) fault::Guard(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

}  // namespace engine
