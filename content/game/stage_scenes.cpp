// Registering the scenes; the start-up scene, the attack arena and the game scene's assembly.
#include "content/game/stage_scenes.hpp"

#include <algorithm>

#include "content/game/battle_framing.hpp"
#include "content/game/low_poly_meshes.hpp"
#include "content/game/phase_hints.hpp"
#include "content/game/stage_build.hpp"
#include "content/game/stage_feedback.hpp"
#include "content/game/stage_readouts.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/main/game_main.hpp"

namespace content::game {

namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;
using Mallow::CharacterType;

// Goes on from the start-up scene to the game scene in its first frame.
class StartupLoader : public engine::Behaviour<StartupLoader> {
 public:
  void Start() override { runtime()->scenes().LoadScene(kGameScene); }
};

// While the arena is in play the world is set for a crowd that walks into itself, and gets its
// own settings back when the arena goes (the collect phase keeps them: without split impulses a
// figure squeezed into the ground's edge is thrown out, and a collect stage plays differently).
// - No split impulses: fighters land from their flights into one another; moved apart by
//   position alone, the army packs into a block in which a fighter touches two or three others,
//   and the step pays for about twice the pairs and contacts of an army that spreads as it walks.
// - Six solver passes instead of ten (each costs about 2% of an attack frame): fighters set
//   their own speed every frame, so the solver only has to keep them from walking through one
//   another within the step.
// - New pairs searched once per step over the whole crowd: every fighter moves every step.
class ArenaPhysics : public engine::Behaviour<ArenaPhysics> {
 public:
  static constexpr int kSolverIterations = 6;

  void OnEnable() override {
    world_ = runtime() ? runtime()->GetService<engine::PhysicsWorld>() : nullptr;
    if (!world_) return;
    split_ = world_->splitImpulse();
    iterations_ = world_->solverIterations();
    deferred_ = world_->deferredPairSearch();
    world_->SetSplitImpulse(false);
    world_->SetSolverIterations(kSolverIterations);
    world_->SetDeferredPairSearch(true);
  }
  void OnDisable() override {
    if (world_ && runtime() && runtime()->GetService<engine::PhysicsWorld>() == world_) {
      world_->SetSplitImpulse(split_);
      world_->SetSolverIterations(iterations_);
      world_->SetDeferredPairSearch(deferred_);
    }
    world_ = nullptr;
  }

 private:
  engine::PhysicsWorld* world_ = nullptr;
  bool split_ = true;
  int iterations_ = 10;
  bool deferred_ = false;
};

// The arena of the attack phase; the collect ground's collider is switched off then. Its near
// end holds the parked hole, the enemies come from its far end.
const Vec3 kArenaCenter{0.0f, -0.5f, 22.0f};
const Vec3 kArenaSize{26.0f, 1.0f, 64.0f};
const Vec4 kArenaColor{0.78f, 0.68f, 0.48f, 1.0f};
const Vec4 kLaneColor{0.70f, 0.60f, 0.42f, 1.0f};
const Vec4 kWallColor{0.52f, 0.44f, 0.36f, 1.0f};

void BuildStartupScene(engine::Scene& scene) { scene.CreateObject("Startup")->AddBehaviour<StartupLoader>(); }

}  // namespace

void RegisterStageScenes(engine::SceneManager& scenes) {
  scenes.Register(kStartupScene, BuildStartupScene);
  scenes.Register(kGameScene, BuildGameScene);
  scenes.Register(kAttackScene, BuildAttackScene);
}

void BuildAttackScene(engine::Scene& scene) {
  SceneObject* floor = scene.CreateObject("Arena");
  floor->transform().SetPosition(kArenaCenter);
  // Fighters stand on the floor's top face and never leave it (the walls hold them at the sides,
  // the hole and the enemies' start lie inside its ends): a plane there meets them as the box
  // did, and a capsule is tested against a plane much faster than against a box.
  floor->AddBehaviour<engine::PlaneCollider>()->SetCenter(Vec3(0.0f, 0.5f * kArenaSize.y, 0.0f));
  floor->AddBehaviour<ArenaPhysics>();
  AddMesh(floor, MakeBox(kArenaSize), kArenaColor);
  // Stripes across the arena and low walls along it: the look of a battlefield, no play role.
  for (int i = 0; i < 8; ++i) {
    SceneObject* stripe = floor->AddChild("Stripe");
    stripe->transform().SetLocalPosition(Vec3(0.0f, 0.505f, -28.0f + 8.0f * static_cast<float>(i)));
    AddMesh(stripe, MakeBox(Vec3(kArenaSize.x, 0.01f, 3.0f)), kLaneColor);
  }
  // The floor carried on past its near end under the attack buttons, so the view from the
  // attack mount never ends in the floor's edge (drawn only: nothing stands there).
  SceneObject* apron = floor->AddChild("Apron");
  apron->transform().SetLocalPosition(Vec3(0.0f, 0.0f, -0.5f * kArenaSize.z - 10.0f));
  AddMesh(apron, MakeBox(Vec3(kArenaSize.x, kArenaSize.y, 20.0f)), kArenaColor);
  for (float side : {-1.0f, 1.0f}) {
    SceneObject* wall = floor->AddChild("Wall");
    wall->transform().SetLocalPosition(Vec3(side * 0.5f * kArenaSize.x, 1.0f, 0.0f));
    wall->AddBehaviour<engine::BoxCollider>()->SetSize(Vec3(0.6f, 2.0f, kArenaSize.z));
    AddMesh(wall, MakeBox(Vec3(0.6f, 1.2f, kArenaSize.z)), kWallColor);
  }
}

void BuildGameScene(engine::Scene& scene) {
  engine::Runtime* run = scene.runtime();
  std::shared_ptr<const GameData> data = run ? GameDataOf(*run) : nullptr;
  if (!data) {
    engine::log::Error("GameScene: the game data could not be loaded");
    return;
  }
  SceneObject* root = scene.CreateObject("GameMain");
  auto* assets = root->AddBehaviour<StageAssets>();
  assets->data = data;
  assets->kit = MakeFigureKit();
  // GameMain is added last, once everything it refers to exists.
  Mallow::GameStat stat;
  stat.holeData = &data->hole;
  StageBuild b{scene, *data, *assets, stat};
  BuildWorld(b);
  BuildGround(b);
  BuildHole(b);
  BuildLevels(b);
  BuildPanels(b);     // before the templates: the size-up label keeps clear of the upgrade panel
  BuildTemplates(b);
  Mallow::FadeLayer* fade = BuildFade(b);
  auto* main = root->AddBehaviour<Mallow::GameMain>();
  main->fadeLayer = fade;
  main->sceneName = kGameScene;
  main->attackSceneName = kAttackScene;
  main->gameStat = std::move(stat);
  root->AddBehaviour<SizeRuleMarks>()->main = main;
  auto* feedback = root->AddBehaviour<StageFeedback>();
  feedback->main = main;
  feedback->source = root->AddBehaviour<engine::AudioSource>();
  // The attack camera mount follows the fight once the camera rides on it.
  if (main->gameStat.attackPhaseCameraTransform) {
    auto* framing = main->gameStat.attackPhaseCameraTransform->sceneObject()->AddBehaviour<BattleFraming>();
    framing->main = main;
    for (CharacterType t : {CharacterType::Mini, CharacterType::Medium, CharacterType::Big})
      framing->heights[static_cast<std::size_t>(t)] = std::max(data->fighters.of(true, t).size, data->fighters.of(false, t).size);
  }
  if (b.levelReadout) b.levelReadout->main = main;
  if (b.hints) b.hints->main = main;
}

}  // namespace content::game
