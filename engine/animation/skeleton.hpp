// A figure's skeleton: its bones are transforms of child scene objects under the figure.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class SceneObject;
class Transform;

struct BoneDesc {
  std::string name;
  int parent = -1;  // index of an earlier bone; -1 hangs the bone from the figure itself
  Vec3 localPosition{0.0f};
  Quat localRotation = QuatIdentity();
  Vec3 localScale{1.0f};
};

// Creates the bones under `figure` and returns their transforms in the order given. Returns an
// empty list, creating nothing and logging an error, when a parent is not an earlier bone.
std::vector<Transform*> BuildSkeleton(SceneObject& figure, const std::vector<BoneDesc>& bones);

// The path of `bone` under `root` as clips name it ("Hips/Spine"; "" for `root` itself), or
// "" with an error logged when `bone` is not under `root`.
std::string BonePath(const Transform& root, const Transform& bone);

// Bind poses for skinning: for each bone, the matrix from `meshSpace` (the skinned renderer's
// transform) into the bone's space, at the current pose.
std::vector<Mat4> ComputeBindPoses(const std::vector<Transform*>& bones, const Transform& meshSpace);

}  // namespace engine
