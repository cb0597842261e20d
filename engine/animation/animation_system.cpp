// The animation system: the list of enabled animated behaviours and the per-frame advance.
#include "engine/animation/animation_system.hpp"

#include <algorithm>

#include "engine/player/frame_loop.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

AnimationSystem::AnimationSystem(Runtime& runtime)
    : runtime_(&runtime), self_(std::make_shared<AnimationSystem*>(this)) {
  runtime_->SetService<AnimationSystem>(this);
  for (const auto& scene : runtime_->scenes().scenes())
    for (Animated* a : scene->FindBehaviours<Animated>())
      if (auto* b = dynamic_cast<SceneBehaviour*>(a); b && b->isActiveAndEnabled()) Add(a);
}

AnimationSystem::~AnimationSystem() {
  *self_ = nullptr;
  if (runtime_->GetService<AnimationSystem>() == this) runtime_->SetService<AnimationSystem>(nullptr);
}

AnimationSystem* AnimationSystem::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->GetService<AnimationSystem>() : nullptr;
}

void AnimationSystem::Install(FrameLoop& loop) {
  loop.AddHook(FrameStage::Animation, [self = self_](float dt) {
    if (*self) (*self)->Advance(dt);
  });
}

void AnimationSystem::Advance(float deltaTime) {
  advancing_ = true;
  // Behaviours enabled meanwhile wait for the next frame; those disabled are skipped.
  const std::size_t n = animated_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Animated* a = animated_[i]) a->AdvanceAnimation(deltaTime);
  advancing_ = false;
  Compact();
}

void AnimationSystem::Add(Animated* animated) {
  if (animated && std::find(animated_.begin(), animated_.end(), animated) == animated_.end())
    animated_.push_back(animated);
}

void AnimationSystem::Remove(Animated* animated) {
  auto it = std::find(animated_.begin(), animated_.end(), animated);
  if (it == animated_.end()) return;
  *it = nullptr;
  holes_ = true;
  if (!advancing_) Compact();
}

void AnimationSystem::Compact() {
  if (!holes_) return;
  animated_.erase(std::remove(animated_.begin(), animated_.end(), nullptr), animated_.end());
  holes_ = false;
}

std::size_t AnimationSystem::count() const {
  return static_cast<std::size_t>(std::count_if(animated_.begin(), animated_.end(), [](Animated* a) { return a; }));
}

void JoinAnimationSystem(Animated* animated) {
  if (AnimationSystem* s = AnimationSystem::Current()) s->Add(animated);
}
void LeaveAnimationSystem(Animated* animated) {
  if (AnimationSystem* s = AnimationSystem::Current()) s->Remove(animated);
}

}  // namespace engine
