// Bakes every state of the legacy animation component on its scene object into position, normal
// and tangent textures ("{object}.{state}.posTex", ".normTex", ".tangentTex"), when it starts.
//
// The figure's skinned renderer is found on the baker's object or a child. The textures stay
// with the baker (bakedTextures); storing them is the authoring tool's job.
#pragma once

#include "game/tools/clip_baker.hpp"

namespace Mallow {

// bakedTextures: one entry per baked state, in the component's order.
class AnimationTextureBaker : public ClipBaker<AnimationTextureBaker> {
 public:
  void Start() override;
  // The bake itself: every state, sampled at F evenly spaced times.
  void Bake();
};

}  // namespace Mallow
