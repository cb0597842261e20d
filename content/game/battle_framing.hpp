// Frames the attack phase's fight with the attack camera mount: once the camera rides on the
// mount, the mount places itself so that the fighters of both sides (and the hole, while figures
// are still being released from it) fill the part of the screen between the top band and the
// attack buttons, easing toward that place so that the view follows the fronts as they close in
// without jumps. It only reads transforms (the hole's, the fighters', the flights') and raises
// nothing; what the game's rules read does not depend on the camera.
#pragma once

#include <array>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace Mallow {
class GameMain;
}  // namespace Mallow

namespace content::game {

// How a view frames a box: the camera looks down at `pitch` degrees toward +z, with a vertical
// field of view of `fieldOfView` degrees and width over height `aspect`. What is framed stays in
// the screen's band from `bandBottom` to `bandTop` (normalised device y, -1 the bottom edge, 1 the
// top) and within `bandSide` of the side edges (normalised device x, 1 the edge).
struct FramingLens {
  float pitch = 48.0f;
  float fieldOfView = 55.0f;
  float aspect = 9.0f / 16.0f;
  float bandBottom = -0.58f;  // above the attack buttons
  float bandTop = 0.78f;      // under the level and coin pills
  float bandSide = 0.90f;
};

// The direction a view of `lens` looks along.
engine::Vec3 FramingForward(const FramingLens& lens);

// Finds the camera place closest to a set of world points from which every one of them lies
// inside a lens's band: the highest point on the screen sits on the band's top and the lowest on
// its bottom, or, for a set wider than it is deep on the screen, the outermost ones on the side
// edges, the set then centred in the band. Centred on the points in x. Points are taken one at a
// time and not kept, so a crowd costs a few multiplications per point and no memory.
class FramingFit {
 public:
  explicit FramingFit(const FramingLens& lens);
  void Add(const engine::Vec3& p);
  // Grows the points' extent about its middle to at least `width` in x and `depth` in z, so that
  // a handful of figures is not framed closer than that.
  void Widen(float width, float depth);
  bool empty() const { return empty_; }
  const engine::Vec3& min() const { return min_; }
  const engine::Vec3& max() const { return max_; }
  // The camera place (looking along FramingForward(lens)); the points' middle if there are none.
  engine::Vec3 Position() const;

 private:
  FramingLens lens_;
  engine::Vec3 forward_, up_, top_, bottom_;
  float sideSlope_ = 1.0f;
  bool empty_ = true;
  engine::Vec3 min_{0.0f}, max_{0.0f};
  float highest_ = 0.0f, lowest_ = 0.0f, right_ = 0.0f, left_ = 0.0f;
};

// Moves `current` toward `target` like a critically damped spring that settles in about
// `smoothTime` seconds; `velocity` carries the motion between calls, so a target that jumps or
// turns is followed with no jump in the position or its speed.
engine::Vec3 SmoothToward(const engine::Vec3& current, const engine::Vec3& target, engine::Vec3& velocity,
                          float smoothTime, float deltaTime);

class BattleFraming : public engine::Behaviour<BattleFraming> {
 public:
  const Mallow::GameMain* main = nullptr;
  FramingLens lens;                   // its fieldOfView and aspect are the main camera's, each frame
  std::array<float, 3> heights{0.8f, 1.2f, 2.0f};  // fighters' heights by kind (Mini, Medium, Big)
  float holeReach = 6.0f;             // room kept right of the hole's rim: the reserve's row waits there
  float holeLinger = 1.0f;            // seconds the hole stays in view after the last flight
  float minWidth = 6.0f;              // the framed ground is never narrower than this (world units)
  float minDepth = 6.0f;              // nor shallower
  float smoothTime = 0.35f;           // seconds the mount takes to settle on a new framing
  int fitEvery = 3;                   // frames between two looks at the fight

  void Update() override;

  // Whether the camera rides on the mount now (the attack phase has been set up).
  bool framing() const { return framing_; }

 private:
  // Adds what the view must hold now: the fighters, the flights and, while it matters, the hole.
  void Gather(FramingFit& fit);

  bool framing_ = false;
  int sinceFit_ = 0;
  float sinceHoleWanted_ = 0.0f;  // seconds since a flight was in the air or no player's figure out
  engine::Vec3 target_{0.0f};
  engine::Vec3 aim_{0.0f}, aimVelocity_{0.0f};  // the eased target and its speed
  engine::Vec3 velocity_{0.0f};                 // the mount's speed
};

}  // namespace content::game
