// The real "GameScene" built from the game's data: what its pieces are wired to, and a figure
// dropping through the opening when the hole is steered under it with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "content/game/game_data.hpp"
#include "content/game/stage_scenes.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/player/frame_loop.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/scene/scene.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/screen.hpp"
#include "game/battle/character_component.hpp"
#include "game/collect/upgrade_button.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/fade_layer.hpp"
#include "game/frame/game_main.hpp"
#include "game/frame/level.hpp"
#include "game/frame/singleton.hpp"

namespace content::stage {
namespace {

class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() {
    dir_ = std::filesystem::temp_directory_path() / ("sinkhole-scene-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    EXPECT_TRUE(store_.Open(dir_ / "store.db"));
    engine::Screen::Reset();
    engine::random::Seed(3);
    delete Mallow::Singleton::instance;  // a fresh process start: the preload runs
    Mallow::Singleton::instance = nullptr;
    input_.Install(loop_);
    events_.Install(loop_);
    physics_.AttachTo(loop_);
    animation_.Install(loop_);
    loop_.runtime().SetService<engine::KeyValueStore>(&store_);
    std::string error;
    data_ = LoadGameData(std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/data", &error);
    EXPECT_TRUE(data_) << error;
    SetGameData(data_);
    RegisterStageScenes(loop_.scenes());
  }
  ~GameSceneTest() override {
    loop_.runtime().SetService<engine::KeyValueStore>(nullptr);
    store_.Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Mallow::GameMain* Boot() {
    loop_.scenes().LoadNow(kGameScene);
    engine::SceneObject* root = loop_.scenes().Find("GameMain");
    Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
    for (int i = 0; i < 120 && main && !(main->updater && main->updater->enabled()); ++i) Frame();
    return main;
  }
  void Frame() { loop_.Frame(1.0f / 60.0f); }
  void Click(engine::Button* b) {
    const engine::Rect r = b->sceneObject()->GetBehaviour<engine::RectTransform>()->pixelRect();
    const engine::Vec2 at(r.centerX(), r.centerY());
    input_.Push(engine::PointerEvent::MouseMove(at));
    input_.Push(engine::PointerEvent::MouseDown(0, at));
    input_.Push(engine::PointerEvent::MouseUp(0, at));
    Frame();
    Frame();
  }

  std::filesystem::path dir_;
  engine::FrameLoop loop_;
  engine::Input input_{loop_.runtime()};
  engine::EventSystem events_{loop_.runtime()};
  engine::PhysicsWorld physics_{loop_.runtime()};
  engine::AnimationSystem animation_{loop_.runtime()};
  engine::KeyValueStore store_;
  std::shared_ptr<const GameData> data_;
};

TEST_F(GameSceneTest, ItsPiecesComeFromTheData) {
  Mallow::GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  const Mallow::GameStat& s = main->gameStat;
  ASSERT_EQ(s.levels.size(), data_->levels.size());
  for (std::size_t i = 0; i < s.levels.size(); ++i)
    EXPECT_EQ(s.levels[i]->levelEntities.size(), data_->levels[i].figures.size());
  // The upgrade panel is open with the three offers at their prices.
  ASSERT_TRUE(s.upgradeUI->sceneObject()->activeInHierarchy());
  ASSERT_EQ(s.upgradeUI->upgradeButtons.size(), 3u);
  for (UpgradeButton* b : s.upgradeUI->upgradeButtons) {
    EXPECT_EQ(b->comsumePoint, data_->upgrades.offers[static_cast<std::size_t>(b->upgradeType)].price);
    EXPECT_TRUE(b->sceneObject()->activeInHierarchy());
  }
  // Fighters by side and kind carry the data's numbers and the four clips.
  ASSERT_EQ(s.playerCharacterPrefabs.size(), 3u);
  ASSERT_EQ(s.enemyCharacterPrefabs.size(), 3u);
  for (bool player : {true, false})
    for (const auto& p : player ? s.playerCharacterPrefabs : s.enemyCharacterPrefabs) {
      const CharacterComponent* c = nullptr;
      for (const auto& component : p.prefab->components)
        if (auto* cc = dynamic_cast<const CharacterComponent*>(component.get())) c = cc;
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->maxHP, data_->fighters.of(player, p.characterType).hp);
      EXPECT_EQ(c->damage, data_->fighters.of(player, p.characterType).damage);
      auto* animator = p.prefab->sceneObject()->GetBehaviourInChildren<engine::AnimationController>(true);
      ASSERT_NE(animator, nullptr);
      for (const char* state : {"Idle", "Run", "Fall", "Victory"}) EXPECT_GE(animator->FindState(state), 0) << state;
    }
  // The fade overlay's canvas draws last.
  ASSERT_NE(main->fadeLayer, nullptr);
  const engine::Canvas* fade = main->fadeLayer->sceneObject()->GetBehaviourInParent<engine::Canvas>();
  ASSERT_NE(fade, nullptr);
  for (const engine::Canvas* c : engine::Canvas::liveCanvases()) {
    if (c != fade) {
      EXPECT_GT(fade->sortingOrder, c->sortingOrder);
    }
  }
}

TEST_F(GameSceneTest, SteeringOverAFigureDropsItThroughTheVisibleOpening) {
  Mallow::GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& s = main->gameStat;
  Click(s.upgradeUI->startButton);
  ASSERT_TRUE(s.isStarted);
  // The nearest figure of the first level, straight ahead of the hole.
  const engine::Vec3 hole = s.holeTransform->position();
  engine::Vec3 target = s.currentLevel->levelEntities.front()->transform().position();
  for (Mallow::EntityComponent* e : s.currentLevel->levelEntities)
    if (glm::length(e->transform().position() - hole) < glm::length(target - hole)) target = e->transform().position();
  const engine::Vec2 anchor(270.0f, 300.0f);
  engine::Vec2 dir(target.x - hole.x, target.z - hole.z);
  dir = glm::normalize(dir);
  input_.Push(engine::PointerEvent::MouseMove(anchor));
  input_.Push(engine::PointerEvent::MouseDown(0, anchor));
  Frame();
  input_.Push(engine::PointerEvent::MouseMove(anchor + dir * 40.0f));
  bool received = false;
  for (int i = 0; i < 300 && !received; ++i) {
    Frame();
    received = !s.getCharacterTypes.empty();
    // Over the figure: let go, and the hole stays under it.
    const engine::Vec3 h = s.holeTransform->position();
    if (glm::length(engine::Vec2(h.x - target.x, h.z - target.z)) < 0.15f)
      input_.Push(engine::PointerEvent::MouseUp(0, anchor + dir * 40.0f));
  }
  EXPECT_TRUE(received) << "a figure fell through the opening onto the receiver";
  // The ground is drawn from the very mesh it collides with: the opening is on screen.
  engine::SceneObject* ground = s.groundMeshCollider->sceneObject();
  ASSERT_NE(ground->GetBehaviour<engine::MeshFilter>()->mesh(), nullptr);
  EXPECT_EQ(ground->GetBehaviour<engine::MeshFilter>()->mesh(), s.groundMeshCollider->sharedMesh());
}

}  // namespace
}  // namespace content::stage
