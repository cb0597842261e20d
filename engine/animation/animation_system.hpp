// Advances every enabled animation controller and legacy animation once per frame, at the frame
// loop's Animation stage (after the routines), with the frame time: with a fixed frame time the
// poses are the same on every run.
//
// Posing only what can be seen: while the system advances, an animated behaviour that knows its
// bounds asks InView and skips writing its bones when no enabled camera sees them. Its time, its
// states and its cross-fades move on all the same, so what game code reads of it is the same;
// the bones get the pose of their current time as soon as the figure is seen again (in the same
// frame's advance, before the render). Without a camera everything is posed.
//
// The system is a service of the runtime. Animated behaviours join it when they are enabled and
// leave when disabled, and are advanced in the order they joined; a system made after some were
// enabled picks those up from the loaded scenes. Without a system nothing advances by itself,
// and AdvanceAnimation can be called by hand.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/frustum.hpp"

namespace engine {

class AnimationSystem;
class FrameLoop;
class Runtime;

// A behaviour the animation system advances.
class Animated {
 public:
  Animated() = default;
  Animated(const Animated&) {}  // a copy has not joined any system
  Animated& operator=(const Animated&) = delete;
  virtual ~Animated();  // leaves the system it is in
  // Moves the animation on by `deltaTime` seconds and poses the figure.
  virtual void AdvanceAnimation(float deltaTime) = 0;

 protected:
  // Whether a figure within the world sphere (centre, radius) is to be posed now: false only
  // while the system that lists it advances and no camera of its runtime sees the sphere.
  bool InView(const Vec3& centre, float radius) const;

 private:
  friend class AnimationSystem;
  friend void LeaveAnimationSystem(Animated* animated);
  int slot_ = -1;  // index in the system's list, or -1
  AnimationSystem* system_ = nullptr;  // the system that lists it
};

class AnimationSystem {
 public:
  explicit AnimationSystem(Runtime& runtime);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // The current runtime's system, or null.
  static AnimationSystem* Current();

  // Runs Advance at `loop`'s Animation stage for as long as this system lives.
  void Install(FrameLoop& loop);
  void Advance(float deltaTime);

  // Both O(1): an animated behaviour knows its slot; one that leaves leaves a hole, closed up
  // after the next advance (or when half the list is holes).
  void Add(Animated* animated);
  void Remove(Animated* animated);
  std::size_t count() const { return animated_.size() - holes_; }

  // On by default; off, every listed behaviour poses every frame, seen or not.
  void SetPoseOnlyInView(bool on) { poseOnlyInView_ = on; }
  bool poseOnlyInView() const { return poseOnlyInView_; }
  // During an advance: whether a camera of the runtime sees the sphere (true when none is
  // enabled, or outside an advance).
  bool InView(const Vec3& centre, float radius) const;

 private:
  void Compact();
  void TakeViews();

  Runtime* runtime_;
  std::vector<Animated*> animated_;
  bool advancing_ = false;
  std::size_t holes_ = 0;
  bool poseOnlyInView_ = true;
  std::vector<Frustum> views_;  // the enabled cameras' view volumes at this advance
  std::shared_ptr<AnimationSystem*> self_;  // what installed hooks reach; null once destroyed
};

// Joins the system of `runtime` (the behaviour's own run), if it has one; leaves the system it
// is in, whichever run that belongs to.
void JoinAnimationSystem(Animated* animated, Runtime* runtime);
void LeaveAnimationSystem(Animated* animated);

}  // namespace engine
