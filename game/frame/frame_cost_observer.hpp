// Hears what parts of a frame cost, for the game's --bench statistics. The builds that print
// them register one as a runtime service; with none registered no clock is read.
#pragma once

namespace Mallow {

class FrameCostObserver {
 public:
  virtual ~FrameCostObserver() = default;
  // The scheduler's pass of one frame (GameMainUpdater), in seconds.
  virtual void OnSystemsUpdated(double seconds) = 0;
  // One rebuild of the ground's opening (the hole's 2D shape, its mesh and collider), in seconds.
  virtual void OnGroundRebuilt(double seconds) = 0;
};

}  // namespace Mallow
