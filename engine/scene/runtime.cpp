// Runtime: the current-run registry, the start and update lists, the end-of-frame step.
#include "engine/scene/runtime.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/time.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() : scenes_(std::make_unique<SceneManager>()), previous_(g_current) {
  g_current = this;
  scenes_->onSceneLoaded = [](Scene&) { Time::timeSinceSceneLoad = 0.0f; };
}

Runtime::~Runtime() {
  scenes_.reset();  // behaviours leave the lists while those still exist
  if (g_current == this) g_current = previous_;
}

Runtime& Runtime::Current() {
  assert(g_current && "no engine::Runtime exists");
  return *g_current;
}
Runtime* Runtime::CurrentOrNull() { return g_current; }

void Runtime::BecameLive(SceneBehaviour* b) {
  if (b->updateSlot_ < 0) {
    b->updateSlot_ = static_cast<int>(updateList_.size());
    updateList_.push_back(b);
  }
  if (!b->started_) startList_.push_back(b);
}

void Runtime::BecameDead(SceneBehaviour* b) {
  if (b->updateSlot_ >= 0) {
    updateList_[static_cast<std::size_t>(b->updateSlot_)] = nullptr;
    b->updateSlot_ = -1;
    ++holes_;
  }
  std::replace(startList_.begin(), startList_.end(), b, static_cast<SceneBehaviour*>(nullptr));
  if (updating_ == 0) Compact();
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
    if (!b || b->started_ || !b->live_) continue;
    b->started_ = true;
    b->Start();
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
    if (b && b->started_ && b->live_) b->Update();
  }
  --updating_;
  Compact();
}

void Runtime::EndOfFrame() {
  scenes_->ApplyPendingLoads();
  scenes_->FreeDestroyed();
}

std::size_t Runtime::liveBehaviours() const { return updateList_.size() - holes_; }

}  // namespace engine
