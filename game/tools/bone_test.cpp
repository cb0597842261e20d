// BoneTest: this object's space in the bone's, at creation and every frame.
#include "game/tools/bone_test.hpp"

#include "engine/scene/transform.hpp"

namespace Mallow {

void BoneTest::Awake() { bindPose = Current(); }
void BoneTest::Update() { pose = Current(); }

engine::Mat4 BoneTest::Current() const {
  if (!bone) return engine::Mat4(1.0f);
  return bone->worldToLocalMatrix() * transform().localToWorldMatrix();
}

}  // namespace Mallow
