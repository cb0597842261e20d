// What every animation baker has: the authored texture kernel and playback shader, which a copy
// of the baker takes, and the textures it baked, which a copy starts without.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/tools/clip_texture_bake.hpp"

namespace engine {
class ComputeShader;
}

namespace Mallow {

template <class Derived>
class ClipBaker : public engine::Behaviour<Derived> {
 public:
  ClipBaker() = default;
  // A copy takes the authored fields; it has baked nothing.
  ClipBaker(const ClipBaker& other)
      : engine::Behaviour<Derived>(other), infoTexGen(other.infoTexGen), playShader(other.playShader) {}
  ClipBaker& operator=(const ClipBaker&) = delete;

  engine::ComputeShader* infoTexGen = nullptr;  // holds the kernel "CSMain" (authored)
  std::string playShader;                       // the playback shader for the textures; not used here

  // One entry per baked clip or state, in the order the baker goes through them.
  std::vector<BakedClipTextures> bakedTextures;
};

}  // namespace Mallow
