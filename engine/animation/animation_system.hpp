// Advances every enabled animation controller and legacy animation once per frame, at the frame
// loop's Animation stage (after the routines), with the frame time: with a fixed frame time the
// poses are the same on every run.
//
// The system is a service of the runtime. Animated behaviours join it when they are enabled and
// leave when disabled, and are advanced in the order they joined; a system made after some were
// enabled picks those up from the loaded scenes. Without a system nothing advances by itself,
// and AdvanceAnimation can be called by hand.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class FrameLoop;
class Runtime;

// A behaviour the animation system advances.
class Animated {
 public:
  virtual ~Animated() = default;
  // Moves the animation on by `deltaTime` seconds and poses the figure.
  virtual void AdvanceAnimation(float deltaTime) = 0;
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

  void Add(Animated* animated);
  void Remove(Animated* animated);
  std::size_t count() const;

 private:
  void Compact();

  Runtime* runtime_;
  std::vector<Animated*> animated_;
  bool advancing_ = false;
  bool holes_ = false;
  std::shared_ptr<AnimationSystem*> self_;  // what installed hooks reach; null once destroyed
};

// Joins or leaves the current runtime's system, if it has one.
void JoinAnimationSystem(Animated* animated);
void LeaveAnimationSystem(Animated* animated);

}  // namespace engine
