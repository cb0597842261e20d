// Bakes every state of the legacy animation component on its scene object into position, normal
// and tangent textures ("{object}.{state}.posTex", ".normTex", ".tangentTex"), when it starts.
//
// The figure's skinned renderer is found on the baker's object or a child. The textures stay
// with the baker (bakedTextures); storing them is the authoring tool's job.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/tools/clip_texture_bake.hpp"

namespace engine {
class ComputeShader;
}

namespace Mallow {

class AnimationTextureBaker : public engine::Behaviour<AnimationTextureBaker> {
 public:
  AnimationTextureBaker() = default;
  // A copy takes the authored fields; it has baked nothing.
  AnimationTextureBaker(const AnimationTextureBaker& other)
      : engine::Behaviour<AnimationTextureBaker>(other), infoTexGen(other.infoTexGen), playShader(other.playShader) {}

  engine::ComputeShader* infoTexGen = nullptr;  // holds the kernel "CSMain" (authored)
  std::string playShader;                       // the playback shader for the textures; not used here

  // One entry per baked state, in the component's order.
  std::vector<BakedClipTextures> bakedTextures;

  void Start() override;
  // The bake itself: every state, sampled at F evenly spaced times.
  void Bake();
};

}  // namespace Mallow
