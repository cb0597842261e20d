// Legacy animation: states in order, play and stop, sampling and the per-frame advance.
#include "engine/animation/legacy_animation.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// Plays one clip state at a time on a scene object. Play enables the target state and stops the
// others, AdvanceAnimation moves the enabled state's time on and samples its clip, and Stop
// rewinds everything. Enabling the component joins the animation system, which then drives the
// advance; disabling it leaves the system and stops playback.
Animation::Animation(const Animation& other)
    : Behaviour<Animation>(other),
      Animated(),
      defaultState(other.defaultState),
      playAutomatically(other.playAutomatically),
      states_(other.states_) {
  for (AnimationState& s : states_) {
    s.time = 0.0f;
    s.enabled = false;
  }
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
  if (!clip) {
    log::Error("Animation.AddClip: no clip for state '" + name + "'");
    return;
  }
  if (name.empty()) name = clip->name;
  if (AnimationState* s = GetState(name)) {
    // Only the clip and time change: speed and enabled are kept, so a state that is playing
    // carries on with the new clip from its start.
    s->clip = std::move(clip);
    s->time = 0.0f;
    return;
  }
  if (defaultState.empty()) defaultState = name;
  states_.push_back(AnimationState{std::move(name), std::move(clip)});
}

AnimationState* Animation::GetState(std::string_view name) {
  for (AnimationState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

AnimationState* Animation::playing() {
  for (AnimationState& s : states_)
    if (s.enabled) return &s;
  return nullptr;
}

bool Animation::Play(std::string_view name) {
  AnimationState* target = GetState(name);
  if (!target) {
    log::Error("Animation.Play on '" + (sceneObject() ? sceneObject()->name() : std::string("?")) +
               "': no state '" + std::string(name) + "'");
    return false;
  }
  for (AnimationState& s : states_) {
    if (&s == target) continue;
    s.enabled = false;
    s.time = 0.0f;
  }
  // The target's time is left alone, so a time set by hand is where playback starts. Marking only
  // a stopped state as fresh keeps repeated Play calls from holding the animation still.
  if (!target->enabled) fresh_ = true;
  target->enabled = true;
  return true;
}

bool Animation::Play() { return Play(defaultState); }

void Animation::Stop() {
  for (AnimationState& s : states_) {
    s.enabled = false;
    s.time = 0.0f;
  }
}

bool Animation::isPlaying() const {
  for (const AnimationState& s : states_)
    if (s.enabled) return true;
  return false;
}

bool Animation::IsPlaying(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name == name) return s.enabled;
  return false;
}

void Animation::Sample() {
  if (AnimationState* s = playing(); s && sceneObject()) s->clip->SampleAnimation(*sceneObject(), s->time);
}

void Animation::AdvanceAnimation(float deltaTime) {
  AnimationState* s = playing();
  if (!s) return;
  // With steps of 0.02 from time 0, the first advance poses 0 and the second 0.02.
  if (fresh_) {
    fresh_ = false;
  } else {
    s->time += deltaTime * s->speed;
  }
  // For a length of 1.0, a step from 0.99 to 1.01 poses exactly 1.0. The state is rewound only
  // after that sample. Looping clips get their time unwrapped.
  if (!s->clip->loop && s->time >= s->clip->length) {
    s->clip->SampleAnimation(*sceneObject(), s->clip->length);
    s->enabled = false;
    s->time = 0.0f;
    return;
  }
  Sample();
}

void Animation::OnEnable() {
  JoinAnimationSystem(this, runtime());
  if (playAutomatically && !defaultState.empty() && !isPlaying()) Play();
}

void Animation::OnDisable() {
  LeaveAnimationSystem(this);
  Stop();
}

}  // namespace engine
