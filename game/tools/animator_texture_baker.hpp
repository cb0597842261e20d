// Bakes every clip of the animation controller on its scene object into position, normal and
// tangent textures ("{object}.{clip}.posTex", ".normTex", ".tangentTex"), as a frame routine
// started when the baker starts: the controller poses the figure, one sample per frame.
//
// Per clip it plays the state named like the clip with the controller's speed at 0 and waits a
// frame, then for each sample f plays that state at normalised time f / F, waits a frame (the
// controller shows the pose at the frame's animation step) and bakes it: F + 1 frames a clip.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/routine.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "game/tools/clip_texture_bake.hpp"

namespace engine {
class ComputeShader;
}

namespace Mallow {

class AnimatorTextureBaker : public engine::Behaviour<AnimatorTextureBaker> {
 public:
  AnimatorTextureBaker() = default;
  // A copy takes the authored fields; it has baked nothing.
  AnimatorTextureBaker(const AnimatorTextureBaker& other)
      : engine::Behaviour<AnimatorTextureBaker>(other), infoTexGen(other.infoTexGen), playShader(other.playShader) {}

  engine::ComputeShader* infoTexGen = nullptr;  // holds the kernel "CSMain" (authored)
  std::string playShader;                       // the playback shader for the textures; not used here

  // One entry per clip, in the controller's order, each complete before the next clip starts.
  std::vector<BakedClipTextures> bakedTextures;
  // The routine has gone through every clip (or found nothing to bake).
  bool finished() const { return finished_; }

  void Start() override;

 private:
  engine::Routine BakeRoutine();
  bool finished_ = false;
};

}  // namespace Mallow
