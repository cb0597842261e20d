// A collect-phase stage built in code for the tests and benchmarks: camera and attack mount, the ground laid
// out in world units, the hole, the receiver under the ground, the upgrade panel and figures;
// the collect systems in their schedule order, fed by a scripted input; physics stepped by the
// frame loop. What the bootstrap does around the systems (announcing the entities, raising
// onGameStarted, driving the updates) is done here in the same order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_controller.hpp"
#include "engine/core/time.hpp"
#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/collect/camera_movement_system.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/fall_item_movement_system.hpp"
#include "game/collect/fall_item_system.hpp"
#include "game/collect/ground_layout.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/hole_control_system.hpp"
#include "game/collect/trigger_handler.hpp"
#include "game/collect/upgrade_system.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/master_system.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"
#include "tests/support/headless_services.hpp"

namespace sinkhole::test::collect {

using engine::Vec2;
using engine::Vec3;

// Calls the scheduler once per frame, as the game's updater does. Without a TouchSystem in the
// schedule it first turns the input's first touch into the bus's touch events.
struct StageDriver : engine::Behaviour<StageDriver> {
  Mallow::MasterSystem* master = nullptr;
  bool feedTouches = true;
  void Update() override;
};

// The sizes of the three kinds of figure (edge of their box).
inline float FigureSize(Mallow::CharacterType type) {
  switch (type) {
    case Mallow::CharacterType::Mini: return 0.5f;
    case Mallow::CharacterType::Medium: return 0.9f;
    case Mallow::CharacterType::Big: return 2.6f;
  }
  return 1.0f;
}

class Stage {
 public:
  static constexpr ::collect::GroundRect kField{-12.0f, 12.0f, -9.0f, 9.0f, 0.0f};

  Stage();
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Adds a figure standing on the ground at world (x, z).
  Mallow::EntityComponent* AddFigure(Mallow::CharacterType type, Vec2 at, int point = 1);
  // Builds the scheduler with `systems` (the collect ones by default), announces the receiver,
  // the hole and the figures and raises onGameStarted.
  void Boot(std::vector<std::unique_ptr<Mallow::AGameSystem>> systems = {});
  // Boot, then the start button.
  void BootAndStart(std::vector<std::unique_ptr<Mallow::AGameSystem>> systems = {});
  void PressStart() { upgradeUI->startButton->onClick(); }
  void Frames(int n) { loop.RunFrames(n); }

  static std::vector<std::unique_ptr<Mallow::AGameSystem>> CollectSystems();
  // The game's systems of the collect phase in their schedule order: touch, pool, the collect
  // systems, the rules (after the hole, before the camera).
  static std::vector<std::unique_ptr<Mallow::AGameSystem>> GameSystems();

  Mallow::GameEvent& bus() { return *master->gameEvent(); }
  Mallow::SaveData& save() { return singleton.saveData; }
  Vec3 holePosition() const { return hole->transform().position(); }
  template <class T>
  T* System() const {
    for (Mallow::AGameSystem* s : master->systems())
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  engine::FrameLoop loop;
  sinkhole::test::HeadlessServices services{loop};
  engine::ScriptedInput script;
  engine::Scene* scene = nullptr;
  Mallow::Singleton singleton;
  HoleData holeData;
  Mallow::GameStat stat;

  engine::SceneObject* cameraObject = nullptr;
  engine::SceneObject* attackMount = nullptr;
  engine::PolygonCollider2D* ground2D = nullptr;
  engine::PolygonCollider2D* hole2D = nullptr;
  engine::MeshCollider* groundMesh = nullptr;
  std::unique_ptr<engine::Mesh> authoredGround;
  engine::SceneObject* hole = nullptr;
  HoleComponent* holeComponent = nullptr;
  engine::SceneObject* receiver = nullptr;
  UpgradeUI* upgradeUI = nullptr;
  GamePlayUI* gamePlayUI = nullptr;
  std::vector<Mallow::EntityComponent*> figures;
  std::shared_ptr<engine::AnimationClip> idleClip, runClip;
  // Templates of the points label and the size-up effect, kept out of play.
  std::unique_ptr<engine::SceneObject> pointEffectTemplate, sizeUpEffectTemplate;

  std::unique_ptr<Mallow::MasterSystem> master;
  StageDriver* driver = nullptr;

 private:
  UpgradeButton* AddOffer(engine::SceneObject* panel, UpgradeType type, int price);
};

}  // namespace sinkhole::test::collect
