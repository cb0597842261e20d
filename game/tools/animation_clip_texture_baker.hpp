// Bakes an authored list of clips, sampled straight onto its scene object, into position, normal
// and tangent textures ("{object}.{clip}.posTex", ".normTex", ".tanTex"). It runs when its menu
// entry "bake texture" is chosen; Reset (run when the component is added or reset) fills the
// list from the object's legacy animation or, failing that, its controller.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/tools/clip_baker.hpp"

namespace engine {
class AnimationClip;
}

namespace Mallow {

// bakedTextures: one entry per baked clip, in list order.
class AnimationClipTextureBaker : public ClipBaker<AnimationClipTextureBaker> {
 public:
  static constexpr const char* kBakeMenuEntry = "bake texture";

  std::vector<std::shared_ptr<const engine::AnimationClip>> clips;  // the clips to bake (authored, copied)

  // The component's menu: runs the entry of that name; false for an unknown one.
  bool RunMenuEntry(std::string_view entry);

  // The authoring tool's reset: the legacy animation's clips in state order, else the
  // controller's clips, else the list stays as it is.
  void Reset();
  // The menu entry "bake texture": every clip of the list, each sample taken at length / F x f.
  void Bake();
};

}  // namespace Mallow
