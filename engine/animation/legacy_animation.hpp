// The legacy animation component: a list of clip states played one at a time, with a time per
// state that can be set by hand and sampled onto the figure (what bake tools do).
//
// While a state plays, the AnimationSystem moves its time on once per frame and poses the figure;
// like the controller, a state just played shows its time at the next advance and moves on from
// the one after. A clip that does not loop stops at its end (the figure keeps the last pose and
// the state rewinds).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

struct AnimationState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float time = 0.0f;   // seconds
  float speed = 1.0f;
  bool enabled = false;  // playing

  float length() const { return clip ? clip->length : 0.0f; }
  float normalizedTime() const { return length() > 0.0f ? time / length() : 0.0f; }
};

class Animation : public Behaviour<Animation>, public Animated {
 public:
  Animation() = default;
  // A copy takes the states (their times rewound), not what is playing.
  Animation(const Animation& other);

  // The state played by Play() and, with playAutomatically, when the component is enabled.
  std::string defaultState;
  bool playAutomatically = true;

  // Adds a state for `clip` named `name` (the clip's name when empty); a state of that name is
  // replaced. Pointers to states stay valid until the next AddClip.
  void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  // The states in the order they were added.
  std::vector<AnimationState>& states() { return states_; }
  const std::vector<AnimationState>& states() const { return states_; }
  AnimationState* GetState(std::string_view name);
  AnimationState* operator[](std::string_view name) { return GetState(name); }

  // Plays a state (others stop and rewind); a state already playing is not rewound. False, with
  // an error logged, for an unknown name.
  bool Play(std::string_view name);
  bool Play();
  void Stop();
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;

  // Poses the figure at the playing state's time.
  void Sample();

  void AdvanceAnimation(float deltaTime) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  AnimationState* playing();

  std::vector<AnimationState> states_;
  bool fresh_ = false;
};

}  // namespace engine
