// Bakes every clip of the animation controller on its scene object into position, normal and
// tangent textures ("{object}.{clip}.posTex", ".normTex", ".tangentTex"), as a frame routine
// started when the baker starts: the controller poses the figure, one sample per frame.
//
// Per clip it plays the state named like the clip with the controller's speed at 0 and waits a
// frame, then for each sample f plays that state at normalised time f / F, waits a frame (the
// controller shows the pose at the frame's animation step) and bakes it: F + 1 frames a clip.
#pragma once

#include "engine/scene/routine.hpp"
#include "game/tools/clip_baker.hpp"

namespace Mallow {

// bakedTextures: one entry per clip, in the controller's order, each complete before the next
// clip starts.
class AnimatorTextureBaker : public ClipBaker<AnimatorTextureBaker> {
 public:
  AnimatorTextureBaker() = default;
  // A copy has not started baking either.
  AnimatorTextureBaker(const AnimatorTextureBaker& other) : ClipBaker(other) {}

  // The routine has gone through every clip (or found nothing to bake).
  bool finished() const { return finished_; }

  void Start() override;

 private:
  engine::Routine BakeRoutine();
  bool finished_ = false;
};

}  // namespace Mallow
