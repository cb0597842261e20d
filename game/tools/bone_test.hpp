// Shows, for one bone of a skinned figure, the matrix from this object's space into the bone's:
// at creation (bindPose) and every frame (pose), so that the two can be compared while the
// figure animates. Matrices act on column vectors.
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Transform;
}

namespace Mallow {

class BoneTest : public engine::Behaviour<BoneTest> {
 public:
  engine::Transform* bone = nullptr;  // authored: the bone to watch
  engine::Mat4 bindPose{1.0f};         // set at creation
  engine::Mat4 pose{1.0f};             // set every frame

  void Awake() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override { map.Remap(bone); }

 private:
  // bone's world-to-local x this object's local-to-world; identity without a bone.
  engine::Mat4 Current() const;
};

}  // namespace Mallow
