// Building skeletons from bone lists, bone paths and bind poses.
#include "engine/animation/skeleton.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// Turns a list of bone descriptions into child scene objects of a figure, and derives from bone
// transforms the slash-separated paths and the bind matrices used for skinning. The whole list is
// checked before the first object is created, so a bad list leaves the figure untouched.
std::vector<Transform*> BuildSkeleton(SceneObject& figure, const std::vector<BoneDesc>& bones) {
  for (std::size_t i = 0; i < bones.size(); ++i) {
    // A parent index below the bone's own ensures that `out` already has the parent when the child
    // is built: bone 2 may name -1, 0 or 1.
    if (bones[i].parent < -1 || bones[i].parent >= static_cast<int>(i)) {
      log::Error("skeleton of '" + figure.name() + "': bone '" + bones[i].name + "' names parent " +
                 std::to_string(bones[i].parent) + ", which is not an earlier bone");
      return {};
    }
  }
  std::vector<Transform*> out;
  out.reserve(bones.size());
  for (const BoneDesc& desc : bones) {
    SceneObject* parent = desc.parent < 0 ? &figure : out[static_cast<std::size_t>(desc.parent)]->sceneObject();
    Transform& bone = parent->AddChild(desc.name)->transform();
    bone.SetLocalPosition(desc.localPosition);
    bone.SetLocalRotation(desc.localRotation);
    bone.SetLocalScale(desc.localScale);
    out.push_back(&bone);
  }
  return out;
}

std::string BonePath(const Transform& root, const Transform& bone) {
  std::vector<const std::string*> names;
  const Transform* t = &bone;
  // Collects names from the bone upwards, leaving out the root; reaching null means the root is
  // not an ancestor.
  for (; t && t != &root; t = t->parent()) names.push_back(&t->sceneObject()->name());
  if (!t) {
    log::Error("bone '" + bone.sceneObject()->name() + "' is not under '" + root.sceneObject()->name() + "'");
    return {};
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

std::vector<Mat4> ComputeBindPoses(const std::vector<Transform*>& bones, const Transform& meshSpace) {
  std::vector<Mat4> out;
  out.reserve(bones.size());
  // A missing bone gets an identity matrix, which keeps the result index for index with `bones`.
  for (const Transform* b : bones)
    out.push_back(b ? b->worldToLocalMatrix() * meshSpace.localToWorldMatrix() : Mat4(1.0f));
  return out;
}

}  // namespace engine
