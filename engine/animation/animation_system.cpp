// The animation system: the list of enabled animated behaviours and the per-frame advance.
#include "engine/animation/animation_system.hpp"

#include <algorithm>

#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

// Keeps a list of animated behaviours in which each one stores its own index, and steps them in
// list order once per frame. Advance first collects the cameras' view volumes, which InView tests
// while the list is walked, and closes up holes last. A behaviour that leaves during the walk only
// has its entry nulled, so indices stay valid. Behaviours that are already enabled are adopted
// here; later ones come and go through JoinAnimationSystem and LeaveAnimationSystem.
AnimationSystem::AnimationSystem(Runtime& runtime)
    : runtime_(&runtime), self_(std::make_shared<AnimationSystem*>(this)) {
  runtime_->SetService<AnimationSystem>(this);
  for (const auto& scene : runtime_->scenes().scenes())
    for (Animated* a : scene->FindBehaviours<Animated>())
      if (auto* b = dynamic_cast<SceneBehaviour*>(a); b && b->isActiveAndEnabled()) Add(a);
}

Animated::~Animated() {
  if (slot_ >= 0) LeaveAnimationSystem(this);
}

AnimationSystem::~AnimationSystem() {
  *self_ = nullptr;
  // Behaviours can outlive the system. Clearing their back pointers keeps their own destructors
  // from calling Remove on a dead object.
  for (Animated* a : animated_)
    if (a) {
      a->slot_ = -1;
      a->system_ = nullptr;
    }
  // A newer system may have taken over the service; its registration must stay.
  if (runtime_->GetService<AnimationSystem>() == this) runtime_->SetService<AnimationSystem>(nullptr);
}

AnimationSystem* AnimationSystem::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->GetService<AnimationSystem>() : nullptr;
}

void AnimationSystem::Install(FrameLoop& loop) {
  // The hook holds the shared cell, not `this`. After destruction the cell contains null and the
  // hook does nothing.
  loop.AddHook(FrameStage::Animation, [self = self_](float dt) {
    if (*self) (*self)->Advance(dt);
  });
}

void AnimationSystem::TakeViews() {
  views_.clear();
  if (!poseOnlyInView_) return;
  const Screen& screen = runtime_->screen();
  for (const Camera* c : Camera::allCameras(*runtime_))
    views_.emplace_back(c->ProjectionMatrix(c->Aspect(screen.width(), screen.height())) * c->ViewMatrix());
}

bool AnimationSystem::InView(const Vec3& centre, float radius) const {
  if (!advancing_ || views_.empty()) return true;
  for (const Frustum& f : views_)
    if (f.SphereVisible(centre, radius)) return true;
  return false;
}

bool Animated::InView(const Vec3& centre, float radius) const { return !system_ || system_->InView(centre, radius); }

void AnimationSystem::Advance(float deltaTime) {
  TakeViews();
  advancing_ = true;
  // Behaviours enabled meanwhile wait for the next frame; those disabled are skipped.
  const std::size_t n = animated_.size();
  // Indexing up to a fixed count matters: Add may reallocate the vector during the loop, which
  // would invalidate iterators.
  for (std::size_t i = 0; i < n; ++i)
    if (Animated* a = animated_[i]) a->AdvanceAnimation(deltaTime);
  advancing_ = false;
  Compact();
}

void AnimationSystem::Add(Animated* animated) {
  if (!animated || animated->slot_ >= 0) return;
  animated->slot_ = static_cast<int>(animated_.size());
  animated->system_ = this;
  animated_.push_back(animated);
}

void AnimationSystem::Remove(Animated* animated) {
  if (!animated || animated->slot_ < 0) return;
  const auto slot = static_cast<std::size_t>(animated->slot_);
  if (slot >= animated_.size() || animated_[slot] != animated) return;  // another system's
  animated_[slot] = nullptr;
  animated->slot_ = -1;
  animated->system_ = nullptr;
  ++holes_;
  // With 5 entries, the third hole triggers this (6 > 5) and the second does not (4 < 5). During
  // an advance it must wait, since shifting entries would make the loop skip some.
  if (!advancing_ && 2 * holes_ > animated_.size()) Compact();
}

void AnimationSystem::Compact() {
  if (holes_ == 0) return;
  std::size_t w = 0;
  for (Animated* a : animated_) {
    if (!a) continue;
    a->slot_ = static_cast<int>(w);
    animated_[w++] = a;
  }
  animated_.resize(w);
  holes_ = 0;
}

void JoinAnimationSystem(Animated* animated, Runtime* runtime) {
  if (AnimationSystem* s = runtime ? runtime->GetService<AnimationSystem>() : nullptr) s->Add(animated);
}
void LeaveAnimationSystem(Animated* animated) {
  if (animated && animated->system_) animated->system_->Remove(animated);
}

}  // namespace engine
