// The procedural figure: skeleton, skinned tube mesh, and its two clips.
#include "game/tools/procedural_figure.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/animation/skeleton.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_object.hpp"

namespace Mallow {

namespace {

using engine::Quat;
using engine::Vec3;

// Builds a small animated figure entirely in code: a seven-bone skeleton, a body made of tubes
// skinned to it, and two looping clips played by a controller. These values are indices into the
// bone list, used both as parents in Skeleton() and as the mesh's bone indices, so their order
// must match the rows there. The clips find their bones by name path instead, so renaming or
// reparenting a bone means changing the paths in IdleClip and RunClip too.
enum Bone { kHips, kSpine, kHead, kLeftArm, kRightArm, kLeftLeg, kRightLeg };

// Offsets are relative to the parent, while the tubes in BodyMesh are placed in figure space: the
// head sits at 0.9 + 0.3 + 0.4 = 1.6, where its tube begins. Move a bone and its tube together.
std::vector<engine::BoneDesc> Skeleton() {
  return {
      {"Hips", -1, {0.0f, 0.9f, 0.0f}},          {"Spine", kHips, {0.0f, 0.3f, 0.0f}},
      {"Head", kSpine, {0.0f, 0.4f, 0.0f}},      {"LeftArm", kSpine, {-0.26f, 0.3f, 0.0f}},
      {"RightArm", kSpine, {0.26f, 0.3f, 0.0f}}, {"LeftLeg", kHips, {-0.12f, -0.05f, 0.0f}},
      {"RightLeg", kHips, {0.12f, -0.05f, 0.0f}},
  };
}

// A tube from `a` to `b` with rings of `sides` vertices, each vertex weighted between two bones
// by its place along the tube (`blend` from 0 at `a` to 1 at `b` moves the weight to `boneB`).
void AddTube(engine::Mesh& mesh, const Vec3& a, const Vec3& b, float radius, int rings, int sides, int boneA,
             int boneB, float blendStart) {
  // The end points must differ, as a zero-length axis cannot be normalized.
  const Vec3 axis = glm::normalize(b - a);
  // The helper must not be parallel to the axis or the cross product vanishes, so a nearly
  // vertical tube takes x instead of y.
  const Vec3 side = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  const Vec3 u = glm::normalize(glm::cross(axis, side));
  const Vec3 w = glm::cross(axis, u);
  // Indices are offset by what the mesh already holds, which lets tubes be appended one after
  // another.
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int r = 0; r < rings; ++r) {
    // Needs at least two rings; one would divide zero by zero.
    const float t = static_cast<float>(r) / static_cast<float>(rings - 1);
    const Vec3 centre = a + (b - a) * t;
    // Below blendStart the weight stays wholly on boneA. With 0.2 and six rings, boneB gets 0, 0,
    // 0.25, 0.5, 0.75 and 1. blendStart must stay below 1.
    const float toB = engine::Clamp01((t - blendStart) / (1.0f - blendStart));
    for (int s = 0; s < sides; ++s) {
      const float angle = 2.0f * engine::kPi * static_cast<float>(s) / static_cast<float>(sides);
      const Vec3 out = std::cos(angle) * u + std::sin(angle) * w;
      mesh.vertices.push_back(centre + radius * out);
      mesh.normals.push_back(out);
      // The derivative of the outward direction by angle, hence unit length and at right angles to
      // the normal.
      mesh.tangents.emplace_back(-std::sin(angle) * u + std::cos(angle) * w, 1.0f);
      mesh.uv.emplace_back(static_cast<float>(s) / static_cast<float>(sides), t);
      mesh.boneIndices.emplace_back(boneA, boneB, 0, 0);
      mesh.boneWeights.emplace_back(1.0f - toB, toB, 0.0f, 0.0f);
    }
  }
  for (int r = 1; r < rings; ++r) {
    for (int s = 0; s < sides; ++s) {
      const std::uint32_t p = first + static_cast<std::uint32_t>((r - 1) * sides + s);
      // The modulo closes the ring: with 10 sides, the quad at s = 9 joins back to vertex 0.
      const std::uint32_t q = first + static_cast<std::uint32_t>((r - 1) * sides + (s + 1) % sides);
      const std::uint32_t p2 = p + static_cast<std::uint32_t>(sides);
      const std::uint32_t q2 = q + static_cast<std::uint32_t>(sides);
      mesh.triangles.insert(mesh.triangles.end(), {p, p2, q, q, p2, q2});
    }
  }
}

// The tubes add up to 198 vertices, so baked textures of this figure are 256 columns wide.
std::shared_ptr<engine::Mesh> BodyMesh() {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "ProceduralFigureBody";
  AddTube(*mesh, {0, 0.8f, 0}, {0, 1.55f, 0}, 0.2f, 6, 10, kHips, kSpine, 0.2f);
  AddTube(*mesh, {0, 1.6f, 0}, {0, 1.9f, 0}, 0.13f, 3, 10, kHead, kHead, 0.0f);
  AddTube(*mesh, {-0.26f, 1.5f, 0}, {-0.3f, 0.95f, 0}, 0.06f, 4, 6, kLeftArm, kLeftArm, 0.0f);
  AddTube(*mesh, {0.26f, 1.5f, 0}, {0.3f, 0.95f, 0}, 0.06f, 4, 6, kRightArm, kRightArm, 0.0f);
  AddTube(*mesh, {-0.12f, 0.85f, 0}, {-0.12f, 0.0f, 0}, 0.08f, 5, 6, kLeftLeg, kLeftLeg, 0.0f);
  AddTube(*mesh, {0.12f, 0.85f, 0}, {0.12f, 0.0f, 0}, 0.08f, 5, 6, kRightLeg, kRightLeg, 0.0f);
  mesh->RecalculateBounds();
  return mesh;
}

Quat AboutX(float degrees) { return engine::QuatFromEuler({degrees, 0, 0}); }
Quat AboutY(float degrees) { return engine::QuatFromEuler({0, degrees, 0}); }
Quat AboutZ(float degrees) { return engine::QuatFromEuler({0, 0, degrees}); }

std::shared_ptr<engine::AnimationClip> IdleClip() {
  auto clip = std::make_shared<engine::AnimationClip>("Idle", 1.0f, true);
  const float times[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  const float sway[] = {0.0f, 4.0f, 0.0f, -4.0f, 0.0f};
  for (int k = 0; k < 5; ++k) {
    clip->AddRotationKey("Hips/Spine", times[k], AboutZ(sway[k]));
    clip->AddRotationKey("Hips/Spine/Head", times[k], AboutY(2.0f * sway[k]));
    // The arms hang from the spine, so the opposite angle about the same axis cancels its lean at
    // each key and keeps them upright.
    clip->AddRotationKey("Hips/Spine/LeftArm", times[k], AboutZ(-sway[k]));
    clip->AddRotationKey("Hips/Spine/RightArm", times[k], AboutZ(-sway[k]));
  }
  return clip;
}

std::shared_ptr<engine::AnimationClip> RunClip() {
  auto clip = std::make_shared<engine::AnimationClip>("Run", 0.6f, true);
  const float times[] = {0.0f, 0.15f, 0.3f, 0.45f, 0.6f};
  const float swing[] = {30.0f, 0.0f, -30.0f, 0.0f, 30.0f};
  // The hips rise at 0.15 s and 0.45 s, when the swing is zero and the legs are straight down. The
  // low value, 0.9, is the rest height of Hips in Skeleton().
  const float bob[] = {0.9f, 0.96f, 0.9f, 0.96f, 0.9f};
  for (int k = 0; k < 5; ++k) {
    clip->AddPositionKey("Hips", times[k], {0.0f, bob[k], 0.0f});
    clip->AddRotationKey("Hips/LeftLeg", times[k], AboutX(swing[k]));
    clip->AddRotationKey("Hips/RightLeg", times[k], AboutX(-swing[k]));
    // Each arm swings against the leg on its own side, at four fifths of the angle: 30 degrees on
    // the left leg puts the left arm at -24.
    clip->AddRotationKey("Hips/Spine/LeftArm", times[k], AboutX(-0.8f * swing[k]));
    clip->AddRotationKey("Hips/Spine/RightArm", times[k], AboutX(0.8f * swing[k]));
    clip->AddRotationKey("Hips/Spine", times[k], AboutX(8.0f));
  }
  return clip;
}

}  // namespace

std::unique_ptr<engine::SceneObject> BuildProceduralFigure() {
  auto figure = std::make_unique<engine::SceneObject>(kProceduralFigureName);
  std::vector<engine::Transform*> bones = engine::BuildSkeleton(*figure, Skeleton());
  auto* skin = figure->AddBehaviour<engine::SkinnedMeshRenderer>();
  skin->sharedMesh = BodyMesh();
  skin->bones = std::move(bones);
  // Read from the skin because the local list has been moved from; Hips is the first row of the
  // skeleton.
  skin->rootBone = skin->bones.front();
  // Has to follow the bone assignment and come before any clip moves the bones, since the pose
  // held now is the one the mesh was modelled in.
  skin->CaptureBindPoses();
  auto* controller = figure->AddBehaviour<engine::AnimationController>();
  controller->AddState("Idle", IdleClip());
  controller->AddState("Run", RunClip());
  return figure;
}

}  // namespace Mallow
