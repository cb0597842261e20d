// The figures' parts, bones and clips.
#include "content/game/figure_model.hpp"

#include <algorithm>

#include "content/game/low_poly_meshes.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace content::game {

using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The skeleton of a one-unit figure: bone name, parent path, local position. Stocky on purpose:
// arm to arm it is as wide as its collider (kFigureGirth each side of the middle).
constexpr float kHipHeight = 0.42f;
constexpr float kLimbWidth = 0.12f;
const Vec3 kShoulderL{-(kFigureGirth - 0.5f * kLimbWidth), 0.30f, 0.0f}, kShoulderR{kFigureGirth - 0.5f * kLimbWidth, 0.30f, 0.0f};
const Vec3 kHipL{-0.12f, 0.0f, 0.0f}, kHipR{0.12f, 0.0f, 0.0f};
const Vec3 kNeck{0.0f, 0.44f, 0.0f};
// Head size by kind: a small one is big-headed, a big one has a small head under a helmet.
constexpr float kHeadScale[3] = {1.3f, 1.0f, 0.9f};

Quat Pitch(float degrees) { return engine::QuatFromEuler(Vec3(degrees, 0.0f, 0.0f)); }
Quat Roll(float degrees) { return engine::QuatFromEuler(Vec3(0.0f, 0.0f, degrees)); }

// Keys a swing of the arms and legs: arms forward by `arm`, legs back by `leg` at `t`, mirrored.
void Swing(engine::AnimationClip& clip, float t, float arm, float leg) {
  clip.AddRotationKey("Hips/ArmL", t, Pitch(arm));
  clip.AddRotationKey("Hips/ArmR", t, Pitch(-arm));
  clip.AddRotationKey("Hips/LegL", t, Pitch(-leg));
  clip.AddRotationKey("Hips/LegR", t, Pitch(leg));
}

void Part(SceneObject* bone, const std::shared_ptr<engine::Mesh>& mesh, engine::Material* material) {
  bone->AddBehaviour<engine::MeshFilter>(mesh);
  bone->AddBehaviour<engine::MeshRenderer>()->SetSharedMaterial(material);
}

// The look of a figure going into the hole, on its model only (the body and its collider are
// the physics' business): "Fall" once it drops below the ground it stood on; a topple toward
// the hole's middle as it goes over the rim; a squash and a shrink as it sinks away, so it
// vanishes with a pop rather than sliding out of sight. One stuck in the opening (too big) only
// leans. Everything returns when the figure is back on the ground.
class FallAnimation : public engine::Behaviour<FallAnimation> {
 public:
  engine::AnimationController* animator = nullptr;
  const engine::Transform* hole = nullptr;
  float groundHeight = 0.0f;
  float belowHeight = -0.15f;
  float size = 1.0f;            // the figure's height
  float topple = 70.0f;         // degrees, at a depth of a third of its height
  float shrinkFrom = 0.6f;      // depth, in heights, where the shrink starts
  float shrinkOver = 1.2f;      // depth, in heights, over which it shrinks away

  void OnEnable() override {
    falling_ = false;
    Restore();
  }
  void Update() override {
    const engine::Vec3 p = transform().position();
    const float depth = groundHeight - p.y;
    if (depth <= 0.02f) {
      if (changed_) Restore();
      falling_ = false;
      return;
    }
    if (!animator) return;
    if (!falling_ && p.y <= belowHeight) {
      falling_ = true;
      animator->CrossFade("Fall", 0.15f);
    }
    engine::Transform& model = animator->transform();
    if (!changed_) {
      baseRotation_ = model.localRotation();
      baseScale_ = model.localScale();
      changed_ = true;
    }
    // Tipping toward the hole's middle: about the level axis across the way to it.
    engine::Quat tip = engine::QuatIdentity();
    if (hole) {
      const engine::Vec3 h = hole->position();
      const engine::Vec3 toMiddle(h.x - p.x, 0.0f, h.z - p.z);
      const float off = glm::length(toMiddle);
      if (off > 0.05f * size) {
        const float angle = glm::radians(topple) * std::min(1.0f, depth / (0.33f * size));
        tip = glm::angleAxis(angle, glm::cross(engine::Vec3(0.0f, 1.0f, 0.0f), toMiddle / off));
      }
    }
    model.SetRotation(tip * transform().rotation() * baseRotation_);
    const float k = std::clamp((depth / size - shrinkFrom) / shrinkOver, 0.0f, 1.0f);
    const float squash = 0.3f * std::sin(engine::kPi * std::min(1.0f, 2.0f * k));
    const float shrink = 1.0f - 0.95f * k * k;
    model.SetLocalScale(baseScale_ * shrink * engine::Vec3(1.0f + squash, 1.0f - squash, 1.0f + squash));
  }
  void OnCloned(const engine::CloneMap& map) override { map.Remap(animator); }

 private:
  void Restore() {
    if (!changed_ || !animator) return;
    animator->transform().SetLocalRotation(baseRotation_);
    animator->transform().SetLocalScale(baseScale_);
    changed_ = false;
  }

  bool falling_ = false;
  bool changed_ = false;
  engine::Quat baseRotation_ = engine::QuatIdentity();
  engine::Vec3 baseScale_{1.0f};
};

}  // namespace

FigureKit MakeFigureKit() {
  FigureKit k;
  k.torso = MakePrism(6, 0.22f, 0.29f, 0.0f, 0.38f);
  k.head = MakeGem(0.15f, 8, 5);
  k.limb = MakeBox(Vec3(kLimbWidth, 0.4f, kLimbWidth), Vec3(0.0f, -0.2f, 0.0f));  // hangs from its joint
  k.helmet = MakePrism(8, 0.19f, 0.05f, 0.08f, 0.30f);
  for (int i = 0; i < 3; ++i) {
    k.player[i] = std::make_shared<engine::Material>("Lit", kPlayerColors[i]);
    k.enemy[i] = std::make_shared<engine::Material>("Lit", kEnemyColors[i]);
  }
  k.skin = std::make_shared<engine::Material>("Lit", engine::Vec4(0.98f, 0.84f, 0.70f, 1.0f));
  k.metal = std::make_shared<engine::Material>("Lit", engine::Vec4(0.80f, 0.78f, 0.70f, 1.0f));
  // The body parts are closed and wound outward: their hidden halves need not be drawn (most of
  // a crowd's triangles are heads and torsos).
  for (auto* m : {&k.player[0], &k.player[1], &k.player[2], &k.enemy[0], &k.enemy[1], &k.enemy[2], &k.skin, &k.metal})
    (*m)->cullBackFaces = true;
  k.base = MakeRing(0.34f, 0.50f, 16);
  k.playerBase = std::make_shared<engine::Material>("Unlit", engine::Vec4(0.45f, 0.85f, 1.0f, 1.0f));
  k.enemyBase = std::make_shared<engine::Material>("Unlit", engine::Vec4(1.0f, 0.35f, 0.20f, 1.0f));

  k.idle = std::make_shared<engine::AnimationClip>("Idle", 1.6f, true);
  for (float t : {0.0f, 0.8f, 1.6f}) {
    const float s = t == 0.8f ? 1.0f : 0.0f;
    k.idle->AddPositionKey("Hips", t, Vec3(0.0f, kHipHeight - 0.015f * s, 0.0f));
    Swing(*k.idle, t, 4.0f * s, 0.0f);
    k.idle->AddRotationKey("Hips/Head", t, engine::QuatFromEuler(Vec3(0.0f, 12.0f * (s - 0.5f), 0.0f)));
  }

  k.run = std::make_shared<engine::AnimationClip>("Run", 0.5f, true);
  const float run[][2] = {{0.0f, 1.0f}, {0.125f, 0.0f}, {0.25f, -1.0f}, {0.375f, 0.0f}, {0.5f, 1.0f}};
  for (const auto& [t, s] : run) {
    Swing(*k.run, t, 40.0f * s, 35.0f * s);
    k.run->AddPositionKey("Hips", t, Vec3(0.0f, kHipHeight + (s == 0.0f ? 0.04f : 0.0f), 0.0f));
  }

  // Arms thrown up, legs kicking.
  k.fall = std::make_shared<engine::AnimationClip>("Fall", 0.4f, true);
  for (const auto& [t, s] : {std::pair{0.0f, 1.0f}, {0.2f, -1.0f}, {0.4f, 1.0f}}) {
    k.fall->AddRotationKey("Hips/ArmL", t, Roll(-150.0f + 15.0f * s));
    k.fall->AddRotationKey("Hips/ArmR", t, Roll(150.0f - 15.0f * s));
    k.fall->AddRotationKey("Hips/LegL", t, Pitch(-25.0f * s));
    k.fall->AddRotationKey("Hips/LegR", t, Pitch(25.0f * s));
    k.fall->AddPositionKey("Hips", t, Vec3(0.0f, kHipHeight, 0.0f));
  }

  // Hops with the arms up.
  k.victory = std::make_shared<engine::AnimationClip>("Victory", 0.7f, true);
  for (const auto& [t, h] : {std::pair{0.0f, 0.0f}, {0.2f, 0.25f}, {0.35f, 0.3f}, {0.55f, 0.05f}, {0.7f, 0.0f}}) {
    k.victory->AddPositionKey("Hips", t, Vec3(0.0f, kHipHeight + h, 0.0f));
    k.victory->AddRotationKey("Hips/ArmL", t, Roll(-140.0f - 60.0f * h));
    k.victory->AddRotationKey("Hips/ArmR", t, Roll(140.0f + 60.0f * h));
    k.victory->AddRotationKey("Hips/LegL", t, Pitch(0.0f));
    k.victory->AddRotationKey("Hips/LegR", t, Pitch(0.0f));
  }
  return k;
}

engine::AnimationController* BuildFigureBody(SceneObject* figure, const FigureKit& kit, float size,
                                             Mallow::CharacterType kind, bool isPlayer, const char* firstState) {
  const int k = std::clamp(static_cast<int>(kind), 0, 2);
  SceneObject* root = figure->AddChild("Root");
  root->transform().SetLocalScale(Vec3(size));
  SceneObject* hips = root->AddChild("Hips");
  hips->transform().SetLocalPosition(Vec3(0.0f, kHipHeight, 0.0f));
  engine::Material* body = isPlayer ? kit.player[k].get() : kit.enemy[k].get();
  Part(hips, kit.torso, body);
  SceneObject* head = hips->AddChild("Head");
  head->transform().SetLocalPosition(kNeck);
  head->transform().SetLocalScale(Vec3(kHeadScale[k]));
  Part(head, kit.head, kit.skin.get());
  if (kind == Mallow::CharacterType::Big) Part(head->AddChild("Helmet"), kit.helmet, kit.metal.get());
  const std::pair<const char*, Vec3> limbs[] = {{"ArmL", kShoulderL}, {"ArmR", kShoulderR}, {"LegL", kHipL}, {"LegR", kHipR}};
  for (const auto& [name, at] : limbs) {
    SceneObject* bone = hips->AddChild(name);
    bone->transform().SetLocalPosition(at);
    Part(bone, kit.limb, name[0] == 'A' ? kit.skin.get() : body);
  }

  auto* animator = root->AddBehaviour<engine::AnimationController>();
  // Round the figure in every clip's pose (arms up and a hop included), in its one-unit size:
  // out of every camera's view its bones are not posed.
  animator->boundsCenter = Vec3(0.0f, 0.6f, 0.0f);
  animator->boundsRadius = 1.1f;
  // The first state is the one the controller starts in.
  const std::pair<const char*, std::shared_ptr<engine::AnimationClip>> states[] = {
      {"Idle", kit.idle}, {"Run", kit.run}, {"Fall", kit.fall}, {"Victory", kit.victory}};
  for (const auto& [name, clip] : states)
    if (std::string_view(name) == firstState) animator->AddState(name, clip);
  for (const auto& [name, clip] : states)
    if (std::string_view(name) != firstState) animator->AddState(name, clip);
  return animator;
}

void AddFallAnimation(SceneObject* figure, engine::AnimationController* animator, float groundHeight, float size,
                      const engine::Transform* hole) {
  auto* fall = figure->AddBehaviour<FallAnimation>();
  fall->animator = animator;
  fall->hole = hole;
  fall->groundHeight = groundHeight;
  fall->belowHeight = groundHeight - 0.15f;
  fall->size = size;
}

void AddFighterBase(engine::SceneObject* figure, const FigureKit& kit, float size, bool isPlayer) {
  engine::SceneObject* base = figure->AddChild("Base");
  base->transform().SetLocalPosition(Vec3(0.0f, 0.03f, 0.0f));
  base->transform().SetLocalScale(Vec3(size, 1.0f, size));
  base->AddBehaviour<engine::MeshFilter>(kit.base);
  base->AddBehaviour<engine::MeshRenderer>()->SetSharedMaterial((isPlayer ? kit.playerBase : kit.enemyBase).get());
}

}  // namespace content::game
