// Registering the scenes, the start-up scene, the attack scene and the game scene's assembly.
#include "content/scenes.hpp"

#include "content/build_context.hpp"
#include "content/primitive_meshes.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/frame/game_main.hpp"

namespace content {

namespace {

// Goes on from the start-up scene to the game scene in its first frame.
class StartupLoader : public engine::Behaviour<StartupLoader> {
 public:
  void Start() override { engine::Runtime::Current().scenes().LoadScene(kGameSceneName); }
};

// The battlefield of the attack phase: the collect ground's collider is switched off then.
const engine::Vec3 kBattlefieldCenter{0.0f, -0.5f, 22.0f};
const engine::Vec3 kBattlefieldSize{24.0f, 1.0f, 60.0f};
const engine::Vec4 kBattlefieldColor{0.55f, 0.62f, 0.40f, 1.0f};

}  // namespace

void RegisterScenes(engine::SceneManager& scenes) {
  scenes.Register(kStartupSceneName, BuildStartupScene);
  scenes.Register(kGameSceneName, [](engine::Scene& scene) { BuildGameScene(scene); });
  scenes.Register(kAttackSceneName, BuildAttackScene);
}

void BuildStartupScene(engine::Scene& scene) { scene.CreateObject("Startup")->AddBehaviour<StartupLoader>(); }

void BuildAttackScene(engine::Scene& scene) {
  engine::SceneObject* floor = scene.CreateObject("Battlefield");
  floor->transform().SetPosition(kBattlefieldCenter);
  floor->AddBehaviour<engine::BoxCollider>()->SetSize(kBattlefieldSize);
  floor->AddBehaviour<engine::MeshFilter>(MakeBox(kBattlefieldSize));
  floor->AddBehaviour<engine::MeshRenderer>(std::make_shared<engine::Material>("Lit", kBattlefieldColor));
}

void BuildGameScene(engine::Scene& scene) {
  std::string why;
  std::shared_ptr<const GameContent> content = LoadGameContent(&why);
  if (!content) {
    engine::log::Error("GameScene: " + why);
    return;
  }
  BuildGameScene(scene, std::move(content));
}

void BuildGameScene(engine::Scene& scene, std::shared_ptr<const GameContent> content) {
  engine::SceneObject* root = scene.CreateObject("GameMain");
  auto* assets = root->AddBehaviour<SceneAssets>();
  assets->content = content;  // the hole's data and the levels are read from it during play
  Mallow::GameStat stat;
  stat.holeData = &content->hole;
  BuildContext c{scene, *content, *assets, stat};
  BuildWorld(c);
  BuildGround(c);
  BuildHoleAndReceiver(c);
  BuildLevels(c);
  BuildTemplates(c);
  BuildInterface(c);
  Mallow::FadeLayer* fade = BuildFadeOverlay(c);
  // GameMain is added last, once everything it refers to exists.
  auto* main = root->AddBehaviour<Mallow::GameMain>();
  main->fadeLayer = fade;
  main->sceneName = kGameSceneName;
  main->attackSceneName = kAttackSceneName;
  main->gameStat = std::move(stat);
}

}  // namespace content
