// An animation controller: named states, each playing a clip, with cross-fades between them.
//
// Play(state, layer, normalizedTime) jumps to a state; CrossFade(state, duration) blends from the
// playing state into another while the target state plays `duration` of its normalised time
// (duration x its clip length, in its own time): the target's weight rises linearly from 0 to 1
// over that span and the source keeps playing underneath. `speed` scales every state's time.
//
// Timing: the controller is advanced once per frame by the AnimationSystem. A state entered by
// Play or CrossFade shows its start time at the next advance and moves on from the one after,
// so Play(state, 0, t) poses the figure exactly as the clip sampled at t x length does. Only
// layer 0 exists. Disabling the controller forgets the playing state: enabled again, it starts
// its first (default) state from the beginning. A controller given its bounds poses only while
// a camera sees them; its times and states move on regardless.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1.0f;
};

// A snapshot of a playing state.
struct AnimatorStateInfo {
  std::string name;            // empty when no state plays
  float normalizedTime = 0.0f; // time / length; counts on past 1 (a looping clip's loops)
  float length = 0.0f;         // seconds of the clip
  float speed = 1.0f;          // the state's speed
  bool loop = false;
  bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class AnimationController : public Behaviour<AnimationController>, public Animated {
 public:
  // As normalised time: keep the state's time when it is already playing, else start at 0.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  AnimationController() = default;
  // A copy takes the states, speed and bounds, not what is playing, and the bones the original
  // has found (mapped onto the copy's own bones by OnCloned).
  AnimationController(const AnimationController& other);

  float speed = 1.0f;
  // The figure's bounding sphere in the controller object's own space (so scaled with it). With
  // a radius above 0 the bones are not posed while no camera sees the sphere (see
  // AnimationSystem); 0, the default, poses every frame.
  Vec3 boundsCenter{0.0f};
  float boundsRadius = 0.0f;

  // Adds a state; returns its index, or -1 with an error for a duplicate name or a null clip.
  // The first state is the default one.
  int AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float stateSpeed = 1.0f);
  const std::vector<AnimatorState>& states() const { return states_; }
  int FindState(std::string_view name) const;
  // The controller's clips, each once, in state order.
  std::vector<std::shared_ptr<const AnimationClip>> animationClips() const;

  // Unknown states and layers other than 0 are errors (logged; nothing changes).
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = kKeepTime);
  // Cross-fading into the state that already plays (or is being faded into) changes nothing.
  // A cross-fade started during another fades from that one's target; the old source is dropped.
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = 0,
                 float normalizedTimeOffset = 0.0f);

  // During a cross-fade the current state is the source and the next state the target.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  // The target's weight in the pose: 0..1 during a cross-fade, 0 otherwise.
  float transitionWeight() const { return fading_ ? weight_ : 0.0f; }

  // Moves the states' times on by deltaTime x speed and poses the bones.
  void AdvanceAnimation(float deltaTime) override;
  // The controller finds the bones a clip drives the first time it plays the clip and keeps
  // them; call this after adding or destroying bones of the figure.
  void Rebind() {
    bindings_.clear();
    fadePlans_.clear();
    current_.binding = next_.binding = -1;
  }
  // Finds the bones of every state's clip now, and plans a cross-fade between any two, so that
  // playing any state allocates nothing. Copies made afterwards keep what it found: a
  // template bound once gives copies that are ready to play.
  void BindClips();
  void OnCloned(const CloneMap& map) override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playing {
    int state = -1;
    float time = 0.0f;   // seconds
    bool fresh = false;  // entered since the last advance: shown at `time` without moving
    int binding = -1;    // index into bindings_ of the state's clip, once posed; -1 not yet
  };
  struct Binding {
    const AnimationClip* clip;
    std::vector<Transform*> bones;  // per curve; null for a path the figure lacks
  };
  // What a cross-fade from one binding to another writes, in order: per bone the curve of each
  // side that drives it, or -1. Found once per pair of bindings.
  struct FadeStep {
    int a, b;
  };
  struct FadePlan {
    std::size_t from, to;  // indices into bindings_
    std::vector<FadeStep> steps;
  };

  bool CheckLayer(int layer, const char* what) const;
  int StateOrError(std::string_view name, const char* what) const;
  float LengthOf(int state) const;
  AnimatorStateInfo InfoOf(const Playing& p) const;
  void Step(Playing& p, float step, float* progressed);
  std::size_t BindingFor(const AnimationClip& clip);  // index into bindings_
  std::size_t BindingOf(Playing& p);                  // the playing state's, found once
  const FadePlan& PlanFor(std::size_t from, std::size_t to);
  void Pose();

  std::vector<AnimatorState> states_;
  Playing current_;
  Playing next_;
  bool fading_ = false;
  float fadeDuration_ = 0.0f;  // in the target's normalised time
  float fadeProgress_ = 0.0f;
  float weight_ = 0.0f;
  std::vector<Binding> bindings_;
  std::vector<FadePlan> fadePlans_;
};

}  // namespace engine
