// The real "GameScene" built from the game's data: what its pieces are wired to, and a figure
// dropping through the opening when the hole is steered under it with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "content/game/battle_framing.hpp"
#include "content/game/game_data.hpp"
#include "content/game/phase_hints.hpp"
#include "content/game/stage_feedback.hpp"
#include "content/game/stage_readouts.hpp"
#include "content/game/stage_scenes.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/upgrade_button.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/fade/fade_layer.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/level.hpp"
#include "game/frame/master_system.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"
#include "tests/support/headless_services.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace content::game;

// The save record of a first start: stage 1, no upgrades, no coins.
constexpr const char* kFreshSave = R"({"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":0})";

class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() {
    EXPECT_TRUE(store_.Open(dir_ / "store.db"));
    engine::random::Seed(3);
    delete Mallow::Singleton::instance;  // a fresh process start: the preload runs
    Mallow::Singleton::instance = nullptr;
    loop_.runtime().SetService<engine::KeyValueStore>(&store_);
    std::string error;
    data_ = LoadGameData(std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/data", &error);
    EXPECT_TRUE(data_) << error;
    SetGameData(loop_.runtime(), data_);
    RegisterStageScenes(loop_.scenes());
  }
  ~GameSceneTest() override {
    loop_.runtime().SetService<engine::KeyValueStore>(nullptr);
    store_.Close();
  }

  Mallow::GameMain* Boot() {
    loop_.scenes().LoadNow(kGameScene);
    engine::SceneObject* root = loop_.scenes().Find("GameMain");
    Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
    for (int i = 0; i < 120 && main && !(main->updater && main->updater->enabled()); ++i) Frame();
    return main;
  }
  void Frame() { loop_.Frame(1.0f / 60.0f); }
  // A stage whose only level holds `figures` (and `enemies`, when given), played from `save`
  // (the stored record).
  Mallow::GameMain* BootWith(std::vector<LevelDef::Figure> figures, const std::string& save,
                             std::vector<Mallow::CharacterType> enemies = {}) {
    auto data = std::make_shared<GameData>(*data_);
    data->levels.resize(1);
    data->levels[0].figures = std::move(figures);
    if (!enemies.empty()) data->levels[0].enemyTypes = std::move(enemies);
    SetGameData(loop_.runtime(), data);
    delete Mallow::Singleton::instance;  // the preload reads the save again
    Mallow::Singleton::instance = nullptr;
    EXPECT_TRUE(store_.SetString("GameSave", save));
    return Boot();
  }
  engine::Rect PixelRect(const char* path) {
    engine::SceneObject* o = loop_.scenes().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetBehaviour<engine::RectTransform>()->pixelRect() : engine::Rect{};
  }
  // A finger pressed at `from` and moved by `by` in the next frame, held there for `frames`
  // frames and lifted (the release is seen in the frame after).
  void Drag(engine::Vec2 from, engine::Vec2 by, int frames) {
    services_.input.Push(engine::PointerEvent::MouseMove(from));
    services_.input.Push(engine::PointerEvent::MouseDown(0, from));
    Frame();
    services_.input.Push(engine::PointerEvent::MouseMove(from + by));
    for (int i = 0; i < frames; ++i) Frame();
    services_.input.Push(engine::PointerEvent::MouseUp(0, from));
  }
  // Frames until `done` holds (true) or `limit` frames ran (false).
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  // Starts the stage from the upgrade panel and drags the hole a little down, so that a figure
  // just below its start drops in; true once something was collected (within two seconds).
  bool StartAndCollect(Mallow::GameStat& s) {
    Click(s.upgradeUI->startButton);
    Drag(engine::Vec2(270.0f, 500.0f), engine::Vec2(0.0f, -40.0f), 1);
    return RunUntil([&] { return !s.getCharacterTypes.empty(); }, 120);
  }
  void Click(engine::Button* b) {
    const engine::Rect r = b->sceneObject()->GetBehaviour<engine::RectTransform>()->pixelRect();
    const engine::Vec2 at(r.centerX(), r.centerY());
    services_.input.Push(engine::PointerEvent::MouseMove(at));
    services_.input.Push(engine::PointerEvent::MouseDown(0, at));
    services_.input.Push(engine::PointerEvent::MouseUp(0, at));
    Frame();
    Frame();
  }

  sinkhole::test::TempDir dir_;
  engine::FrameLoop loop_;
  sinkhole::test::HeadlessServices services_{loop_};
  engine::KeyValueStore store_;
  std::shared_ptr<const GameData> data_;
};

TEST_F(GameSceneTest, ItsPiecesComeFromTheData) {
  Mallow::GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  const Mallow::GameStat& s = main->gameStat;
  ASSERT_EQ(s.levels.size(), data_->levels.size());
  // The first stage plays level 1: only its figures were built; any other is built when asked.
  ASSERT_NE(s.currentLevel, nullptr);
  EXPECT_EQ(s.currentLevel->levelEntities.size(), data_->levels[0].figures.size());
  for (std::size_t i = 0; i < s.levels.size(); ++i) {
    if (i > 0) {
      EXPECT_TRUE(s.levels[i]->levelEntities.empty()) << "level " << i + 1 << " built unplayed";
    }
    s.levels[i]->EnsureBuilt();
    EXPECT_EQ(s.levels[i]->levelEntities.size(), data_->levels[i].figures.size());
  }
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
  for (const engine::Canvas* c : engine::Canvas::liveCanvases(loop_.runtime())) {
    if (c != fade) {
      EXPECT_GT(fade->sortingOrder, c->sortingOrder);
    }
  }
}

// A level of more figures than a boot frame makes (the last level's 320, a hundred a frame) is
// made over four frames behind the opaque overlay: the stage's current level is set, and the
// game started, only once every figure is there, each announced once and in order, and the
// crowd idles in step as one made in a single frame does.
TEST_F(GameSceneTest, ABigLevelIsMadeOverSeveralFramesBehindTheOverlay) {
  const LevelDef& last = data_->levels.back();
  ASSERT_GT(last.figures.size(), 300u);
  auto data = std::make_shared<GameData>(*data_);
  data->levels.assign(1, last);
  SetGameData(loop_.runtime(), data);
  ASSERT_TRUE(store_.SetString("GameSave", R"({"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":0})"));
  loop_.scenes().LoadNow(kGameScene);
  engine::SceneObject* root = loop_.scenes().Find("GameMain");
  ASSERT_NE(root, nullptr);
  auto* main = root->GetBehaviour<Mallow::GameMain>();
  ASSERT_EQ(main->figuresPerBootFrame, 100u);
  std::vector<std::size_t> made;  // the level's figures after each frame, until it is whole
  for (int i = 0; i < 10 && !main->gameStat.currentLevel; ++i) {
    Frame();
    if (!main->gameStat.currentLevel) {
      EXPECT_EQ(main->fadeLayer->alpha(), 1.0f) << "covered while the level is made";
    }
    if (const engine::SceneObject* level = loop_.scenes().Find(last.name)) made.push_back(level->children().size());
  }
  ASSERT_NE(main->gameStat.currentLevel, nullptr);
  EXPECT_EQ(made, (std::vector<std::size_t>{100, 200, 300, last.figures.size()}));
  const std::vector<Mallow::EntityComponent*>& figures = main->gameStat.currentLevel->levelEntities;
  ASSERT_EQ(figures.size(), last.figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) {
    ASSERT_NE(figures[i]->owner, nullptr) << "figure " << i << " announced";
    EXPECT_EQ(figures[i]->sceneObject()->name().substr(6), std::string(Mallow::ToString(last.figures[i].kind)) + std::to_string(i));
  }
  for (int i = 0; i < 5; ++i) Frame();
  const auto idle = [](const Mallow::EntityComponent* e) {
    return e->sceneObject()->GetBehaviourInChildren<engine::AnimationController>()->GetCurrentAnimatorStateInfo();
  };
  for (const Mallow::EntityComponent* e : figures) {
    EXPECT_TRUE(idle(e).IsName("Idle"));
    EXPECT_EQ(idle(e).normalizedTime, idle(figures.front()).normalizedTime) << e->sceneObject()->name();
  }
  EXPECT_TRUE(main->gameStat.upgradeUI->sceneObject()->activeInHierarchy());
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
  services_.input.Push(engine::PointerEvent::MouseMove(anchor));
  services_.input.Push(engine::PointerEvent::MouseDown(0, anchor));
  Frame();
  services_.input.Push(engine::PointerEvent::MouseMove(anchor + dir * 40.0f));
  bool received = false;
  for (int i = 0; i < 300 && !received; ++i) {
    Frame();
    received = !s.getCharacterTypes.empty();
    // Over the figure: let go, and the hole stays under it.
    const engine::Vec3 h = s.holeTransform->position();
    if (glm::length(engine::Vec2(h.x - target.x, h.z - target.z)) < 0.15f)
      services_.input.Push(engine::PointerEvent::MouseUp(0, anchor + dir * 40.0f));
  }
  EXPECT_TRUE(received) << "a figure fell through the opening onto the receiver";
  // The ground is drawn from the very mesh it collides with: the opening is on screen.
  engine::SceneObject* ground = s.groundMeshCollider->sceneObject();
  ASSERT_NE(ground->GetBehaviour<engine::MeshFilter>()->mesh(), nullptr);
  EXPECT_EQ(ground->GetBehaviour<engine::MeshFilter>()->mesh(), s.groundMeshCollider->sharedMesh());
}

// Whether a point of the ground plane (world x, z) lies on one of the mesh's triangles (a mesh of
// the flat model: its x-y plane is the world's x-z).
bool Covers(const engine::Mesh& mesh, engine::Vec2 p) {
  for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    engine::Vec2 v[3];
    for (int k = 0; k < 3; ++k) v[k] = engine::Vec2(mesh.vertices[mesh.triangles[i + k]]);
    const auto side = [&](int a, int b) { return (v[b].x - v[a].x) * (p.y - v[a].y) - (v[b].y - v[a].y) * (p.x - v[a].x); };
    const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

// The opening is on screen from the first frame, sized to the hole (an upgrade bought in the
// panel included), while the ground still collides without one until the hole is steered.
TEST_F(GameSceneTest, TheOpeningIsDrawnFromTheFirstFrameWhileTheColliderWaits) {
  Mallow::GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& s = main->gameStat;
  Frame();
  const engine::MeshFilter* drawn = s.groundMeshCollider->sceneObject()->GetBehaviour<engine::MeshFilter>();
  const engine::Mesh* collides = s.groundMeshCollider->sharedMesh();
  ASSERT_NE(drawn->mesh(), nullptr);
  ASSERT_NE(collides, nullptr);
  const engine::Vec3 h = s.holeTransform->position();
  const float r = s.holeComponent->radius;
  const engine::Vec2 centre(h.x, h.z), inside(h.x + 0.9f * r, h.z), outside(h.x + 1.1f * r, h.z);
  EXPECT_TRUE(Covers(*collides, centre)) << "no collision opening before the first steer";
  EXPECT_FALSE(Covers(*drawn->mesh(), centre));
  EXPECT_FALSE(Covers(*drawn->mesh(), inside));
  EXPECT_TRUE(Covers(*drawn->mesh(), outside));
  // A bigger hole bought in the panel widens the drawn opening at once.
  s.holeTransform->SetLocalScale(engine::Vec3(2.0f * (r + 0.3f)));
  Frame();
  EXPECT_FALSE(Covers(*drawn->mesh(), outside));
  EXPECT_EQ(s.groundMeshCollider->sharedMesh(), collides);
}

// The top band's pieces never overlap (nor the coin icon and a five-digit amount), at portrait
// and landscape sizes, and stay within the top 13% of a portrait screen.
TEST_F(GameSceneTest, TheHudsPiecesDoNotOverlapAtAnySize) {
  const struct { int w, h; } sizes[] = {{540, 960}, {1080, 1920}, {960, 540}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    loop_.runtime().screen().SetSize(size.w, size.h);
    Mallow::GameMain* main = BootWith(data_->levels[0].figures, R"({"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":99999})");
    ASSERT_NE(main, nullptr);
    Frame();
    const std::pair<const char*, engine::Rect> pieces[] = {
        {"Level", PixelRect("Canvas/GamePlay/Level")},       {"Timer", PixelRect("Canvas/Timer")},
        {"Growth", PixelRect("Canvas/Timer/Growth")},        {"Coins", PixelRect("Canvas/GamePlay/Coins")},
    };
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
      return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
      const engine::Rect& r = pieces[i].second;
      EXPECT_GT(r.width, 0.0f) << pieces[i].first;
      EXPECT_TRUE(r.x >= 0 && r.xMax() <= static_cast<float>(size.w) && r.yMax() <= static_cast<float>(size.h))
          << pieces[i].first << " on screen";
      if (size.h > size.w) {
        EXPECT_GE(r.y, 0.87f * static_cast<float>(size.h)) << pieces[i].first << " in the top band";
      }
      for (std::size_t j = i + 1; j < std::size(pieces); ++j)
        EXPECT_FALSE(overlap(r, pieces[j].second)) << pieces[i].first << " and " << pieces[j].first;
    }
    EXPECT_FALSE(overlap(PixelRect("Canvas/GamePlay/Coins/Icon"), PixelRect("Canvas/GamePlay/Coins/Amount")));
    EXPECT_EQ(main->gameStat.gamePlayUI->coinText->text, "99999");
    engine::SceneObject* level = loop_.scenes().Find("Canvas/GamePlay/Level/Text");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetBehaviour<engine::Text>()->text, "LEVEL 1");
  }
}

// A drag that starts on the top band (timer, gauge, coins) steers the hole like any other, and
// the figures the hole cannot take are dimmed until a size step lets it take them.
TEST_F(GameSceneTest, TopBandDragsSteerAndTooBigFiguresAreMarkedUntilASizeStep) {
  using Mallow::CharacterType;
  Mallow::GameMain* main = BootWith({{CharacterType::Big, 4.0f, 6.0f}, {CharacterType::Mini, -4.0f, 6.0f}},
                                    R"({"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":1000})");
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& s = main->gameStat;
  Frame();
  engine::SceneObject* big = s.currentLevel->levelEntities[0]->sceneObject();
  engine::SceneObject* mini = s.currentLevel->levelEntities[1]->sceneObject();
  EXPECT_TRUE(SizeRuleMarks::Marked(*big));
  EXPECT_FALSE(SizeRuleMarks::Marked(*mini));
  UpgradeButton* size = nullptr;
  for (UpgradeButton* b : s.upgradeUI->upgradeButtons)
    if (b->upgradeType == UpgradeType::Scale) size = b;
  ASSERT_NE(size, nullptr);
  Click(size->button);
  ASSERT_EQ(Mallow::Singleton::instance->saveData.scaleLevel, 1);
  EXPECT_FALSE(SizeRuleMarks::Marked(*big)) << "the bigger hole takes it";

  Click(s.upgradeUI->startButton);
  ASSERT_TRUE(s.isStarted);
  for (const char* path : {"Canvas/Timer", "Canvas/Timer/Growth", "Canvas/GamePlay/Coins"}) {
    SCOPED_TRACE(path);
    const engine::Rect r = PixelRect(path);
    const engine::Vec2 at(r.centerX(), r.centerY());
    const engine::Vec3 before = s.holeTransform->position();
    services_.input.Push(engine::PointerEvent::MouseMove(at));
    services_.input.Push(engine::PointerEvent::MouseDown(0, at));
    Frame();
    services_.input.Push(engine::PointerEvent::MouseMove(at + engine::Vec2(0.0f, -60.0f)));
    for (int i = 0; i < 5; ++i) Frame();
    services_.input.Push(engine::PointerEvent::MouseUp(0, at + engine::Vec2(0.0f, -60.0f)));
    Frame();
    EXPECT_LT(s.holeTransform->position().z, before.z - 0.1f) << "the drag moved the hole toward the screen's bottom";
  }
}

// A swallow and a purchase are heard, unless the sound effects are muted; muting is a setting of
// the process (the game's --mute).
TEST_F(GameSceneTest, SoundEffectsPlayAtTheGamesMomentsUnlessMuted) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "with sound");
    StageFeedback::SetMuted(muted);
    Mallow::GameMain* main = BootWith({{Mallow::CharacterType::Mini, 0.0f, -0.3f}},
                                      R"({"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":500})");
    ASSERT_NE(main, nullptr);
    Mallow::GameStat& s = main->gameStat;
    auto* feedback = main->sceneObject()->GetBehaviour<StageFeedback>();
    auto* source = main->sceneObject()->GetBehaviour<engine::AudioSource>();
    ASSERT_NE(feedback, nullptr);
    ASSERT_NE(source, nullptr);
    Frame();
    Click(s.upgradeUI->upgradeButtons[1]->button);  // TIME
    EXPECT_EQ(feedback->played(Sound::Purchase), muted ? 0 : 1);
    EXPECT_EQ(source->isPlaying(), !muted);
    ASSERT_TRUE(StartAndCollect(s));
    EXPECT_EQ(feedback->played(Sound::Swallow), muted ? 0 : 1);
  }
  StageFeedback::SetMuted(false);
  for (int i = 0; i < static_cast<int>(Sound::Count); ++i) {
    ASSERT_NE(SoundClip(static_cast<Sound>(i)), nullptr);
    EXPECT_GT(SoundClip(static_cast<Sound>(i))->length(), 0.03f);
    EXPECT_LT(SoundClip(static_cast<Sound>(i))->length(), 1.0f) << "short effects";
  }
}

// A contact between two fighters of opposite sides flashes both and is heard; one between two
// of the same side (enemies placed packed, a crowd pushing) trades no blow and shows nothing.
TEST_F(GameSceneTest, OnlyFightersOfOppositeSidesFlashWhenTheyMeet) {
  Mallow::GameMain* main = BootWith({{Mallow::CharacterType::Mini, 0.0f, -0.3f}}, kFreshSave);
  ASSERT_NE(main, nullptr);
  auto* feedback = main->sceneObject()->GetBehaviour<StageFeedback>();
  ASSERT_NE(feedback, nullptr);
  Frame();
  engine::Scene& scene = *loop_.scenes().GetSceneByName(kGameScene);
  const auto fighter = [&scene](const char* name, bool isPlayer) {
    engine::SceneObject* o = scene.CreateObject(name);
    o->AddChild("Torso")->AddBehaviour<engine::MeshRenderer>();
    auto* entity = o->AddBehaviour<Mallow::EntityComponent>();
    entity->Add<CharacterComponent>()->isPlayer = isPlayer;
    return entity->ToEntity();
  };
  const auto flashed = [](const Mallow::Entity* e) {
    return e->gameObject->children()[0]->GetBehaviour<engine::MeshRenderer>()->HasPropertyBlock();
  };
  Mallow::Entity* enemyA = fighter("EnemyA", false);
  Mallow::Entity* enemyB = fighter("EnemyB", false);
  Mallow::Entity* player = fighter("Player", true);
  Mallow::GameEvent& bus = *main->masterSystem->gameEvent();
  const int hitsBefore = feedback->played(Sound::Hit);
  bus.onAttackHitted(enemyA, enemyB);
  EXPECT_FALSE(flashed(enemyA));
  EXPECT_FALSE(flashed(enemyB));
  EXPECT_EQ(feedback->played(Sound::Hit), hitsBefore);
  bus.onAttackHitted(player, enemyA);
  EXPECT_TRUE(flashed(player));
  EXPECT_TRUE(flashed(enemyA));
  EXPECT_FALSE(flashed(enemyB));
  EXPECT_EQ(feedback->played(Sound::Hit), hitsBefore + 1);
}

// "DRAG TO MOVE" shows when a first-time player's collect phase starts and goes for good once
// the hole has moved; "HOLD TO SEND" shows with the attack buttons. What was seen is stored.
TEST_F(GameSceneTest, EachPhaseHintShowsUntilItIsUsedOnce) {
  const auto shown = [&](const char* path) {
    engine::SceneObject* o = loop_.scenes().Find(path);
    return o && o->activeInHierarchy();
  };
  Mallow::GameMain* main = BootWith({{Mallow::CharacterType::Mini, 0.0f, -0.3f}}, kFreshSave);
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& s = main->gameStat;
  Frame();
  EXPECT_FALSE(shown("Canvas/GamePlay/DragHint/Text")) << "not over the upgrade panel";
  Click(s.upgradeUI->startButton);
  EXPECT_TRUE(shown("Canvas/GamePlay/DragHint/Text"));
  Drag(engine::Vec2(270.0f, 500.0f), engine::Vec2(0.0f, -40.0f), 6);
  Frame();
  EXPECT_FALSE(shown("Canvas/GamePlay/DragHint/Text"));
  EXPECT_EQ(store_.GetString(PhaseHints::kStoreKey, ""), "drag");
  ASSERT_TRUE(RunUntil([&] { return s.attackUI->sceneObject()->activeInHierarchy(); }, 400));
  Frame();
  EXPECT_TRUE(shown("Canvas/GamePlay/HoldHint/Text"));

  // The next stage: the drag hint is not shown again.
  main = BootWith({{Mallow::CharacterType::Mini, 0.0f, -0.3f}}, kFreshSave);
  ASSERT_NE(main, nullptr);
  Click(main->gameStat.upgradeUI->startButton);
  Frame();
  EXPECT_FALSE(shown("Canvas/GamePlay/DragHint/Text"));
}

// The "+" labels of the last figures are gone from the screen when the attack scene shows.
TEST_F(GameSceneTest, CollectLabelsAreGoneWhenTheAttackSceneStarts) {
  Mallow::GameMain* main = BootWith({{Mallow::CharacterType::Mini, 0.0f, -0.3f}}, kFreshSave);
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& s = main->gameStat;
  ASSERT_TRUE(StartAndCollect(s)) << "the only figure fell in";
  const auto shownLabels = [&] {
    int shown = 0;
    for (engine::Text* t : s.gamePlayUI->sceneObject()->GetBehavioursInChildren<engine::Text>())
      if (t->text.rfind("+", 0) == 0 && t->color.a > 0.0f) ++shown;
    return shown;
  };
  EXPECT_GT(shownLabels(), 0) << "the label rises over the hole";
  ASSERT_TRUE(RunUntil([&] { return s.attackUI->sceneObject()->activeInHierarchy(); }, 300));
  // The panel shows at the end of the frame that set the attack phase up, under the opaque
  // fade; from the first frame of the fade-in on, no label is left.
  Frame();
  EXPECT_EQ(shownLabels(), 0);
}

// While the arena is loaded the world is set for a walking crowd (no split impulses, fewer
// solver passes, one pair search per step), and the collect phase of the next stage gets the
// world's own settings back.
TEST_F(GameSceneTest, TheArenaSetsTheWorldForAWalkingCrowdWhileItIsLoaded) {
  ASSERT_NE(Boot(), nullptr);
  engine::PhysicsWorld* world = loop_.runtime().GetService<engine::PhysicsWorld>();
  ASSERT_NE(world, nullptr);
  const int iterations = world->solverIterations();
  const auto expectCollect = [&](const char* when) {
    EXPECT_TRUE(world->splitImpulse()) << when;
    EXPECT_EQ(world->solverIterations(), iterations) << when;
    EXPECT_FALSE(world->deferredPairSearch()) << when;
  };
  expectCollect("collect");
  engine::Scene* arena = loop_.scenes().LoadNow(kAttackScene, engine::LoadSceneMode::Additive);
  ASSERT_NE(arena, nullptr);
  Frame();
  EXPECT_FALSE(world->splitImpulse());
  EXPECT_LT(world->solverIterations(), iterations);
  EXPECT_TRUE(world->deferredPairSearch());
  loop_.scenes().UnloadScene(arena);
  Frame();
  expectCollect("the arena is gone");
  ASSERT_NE(Boot(), nullptr);
  expectCollect("the next stage");
}

// In the attack phase the figures waiting to be sent stand in a row by the hole, one icon per
// figure of each kind's reserve, and the row empties as the button sends them; none in collect.
TEST_F(GameSceneTest, TheReserveWaitsInARowByTheHoleUntilItIsSent) {
  Mallow::GameMain* main = BootWith({{Mallow::CharacterType::Mini, 0.0f, -0.3f}}, kFreshSave);
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& s = main->gameStat;
  auto* feedback = main->sceneObject()->GetBehaviour<StageFeedback>();
  ASSERT_NE(feedback, nullptr);
  ASSERT_TRUE(StartAndCollect(s)) << "the only figure fell in";
  for (int k = 0; k < 3; ++k) EXPECT_EQ(feedback->queued(k), 0) << "no queue while collecting";
  ASSERT_TRUE(RunUntil([&] { return s.attackUI->sceneObject()->activeInHierarchy(); }, 400));
  for (int i = 0; i < 300 && s.currentPhase != Mallow::GamePhase::Attack; ++i) Frame();
  ASSERT_EQ(s.currentPhase, Mallow::GamePhase::Attack);
  Frame();
  EXPECT_EQ(feedback->queued(0), 1) << "the one Mini waits";
  EXPECT_EQ(feedback->queued(1), 0);
  EXPECT_EQ(feedback->queued(2), 0);
  const engine::Vec3 hole = s.holeComponent->owner->transform->position();
  int waiting = 0;
  for (const auto& o : main->sceneObject()->children())
    if (o->name() == "Waiting" && o->activeSelf()) {
      ++waiting;
      const float d = glm::length(engine::Vec2(o->transform().position().x - hole.x, o->transform().position().z - hole.z));
      EXPECT_GT(d, s.holeComponent->radius) << "beside the opening, not over it";
      EXPECT_LT(d, s.holeComponent->radius + 3.0f) << "by the hole";
    }
  EXPECT_EQ(waiting, 1);

  engine::Button* mini = s.attackUI->attackButtons[0]->button;
  const engine::Rect r = mini->sceneObject()->GetBehaviour<engine::RectTransform>()->pixelRect();
  const engine::Vec2 at(r.centerX(), r.centerY());
  services_.input.Push(engine::PointerEvent::MouseMove(at));
  services_.input.Push(engine::PointerEvent::MouseDown(0, at));
  for (int i = 0; i < 300 && s.attackUI->attackButtons[0]->countText->text != "0"; ++i) Frame();
  services_.input.Push(engine::PointerEvent::MouseUp(0, at));
  Frame();
  ASSERT_EQ(s.attackUI->attackButtons[0]->countText->text, "0");
  EXPECT_EQ(feedback->queued(0), 0) << "sent: the row is empty";
}

// A figure stands on the point under its feet and is as wide as it looks: it drops once its feet
// are over the opening, even with its body over the rim, and one wider than the opening stays up,
// sunk in against the rim, until the hole has grown. Real physics, one stage per case, with the
// level's only figure placed beside the hole's start and the opening cut by a short drag.
TEST_F(GameSceneTest, AFigureDropsWhenItsFeetAreOverTheOpeningAndNotWhenItIsTooBig) {
  using Mallow::CharacterType;
  struct Case {
    const char* what;
    CharacterType kind;
    float x;  // beside the hole's start, across the drag
    int scaleLevel;
    bool received;
  };
  const Case cases[] = {
      {"feet over the opening, body over the rim", CharacterType::Medium, 0.6f, 0, true},
      {"feet on the ground by the rim", CharacterType::Mini, 1.0f, 0, false},
      {"too big for the first hole", CharacterType::Big, 0.0f, 0, false},
      {"too big, off the middle", CharacterType::Big, 0.4f, 0, false},
      {"the grown hole takes the big one", CharacterType::Big, 0.0f, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mallow::GameMain* main = BootWith({{c.kind, c.x, 0.0f}}, R"({"stageLevel":0,"scaleLevel":)" + std::to_string(c.scaleLevel) +
                                                               R"(,"timerLevel":0,"pointLevel":0,"coin":0})");
    ASSERT_NE(main, nullptr);
    Mallow::GameStat& s = main->gameStat;
    Click(s.upgradeUI->startButton);
    ASSERT_TRUE(s.isStarted);
    // One frame of steering toward the screen's bottom (world -z) cuts the opening.
    const engine::Vec2 anchor(270.0f, 500.0f);
    services_.input.Push(engine::PointerEvent::MouseMove(anchor));
    services_.input.Push(engine::PointerEvent::MouseDown(0, anchor));
    Frame();
    services_.input.Push(engine::PointerEvent::MouseMove(anchor + engine::Vec2(0.0f, -40.0f)));
    Frame();
    services_.input.Push(engine::PointerEvent::MouseUp(0, anchor + engine::Vec2(0.0f, -40.0f)));
    Frame();
    ASSERT_NE(s.groundMeshCollider->sharedMesh(), nullptr);
    const engine::Vec3 hole = s.holeTransform->position();
    const float radius = s.holeComponent->radius;
    engine::SceneObject* figure = s.currentLevel->levelEntities.front()->sceneObject();
    const engine::Vec3 at = figure->transform().position();
    const float off = glm::length(engine::Vec2(at.x - hole.x, at.z - hole.z));
    ASSERT_GT(glm::length(hole), 0.01f) << "the hole moved, so the opening was cut";
    if (c.kind != CharacterType::Big) {
      ASSERT_EQ(off < radius, c.received) << "the case's feet over the opening or not";
    }
    for (int i = 0; i < 180 && s.getCharacterTypes.empty(); ++i) Frame();
    EXPECT_EQ(!s.getCharacterTypes.empty(), c.received);
    if (!c.received) {
      // Still in play, held up by the ground or the rim.
      EXPECT_TRUE(figure->activeInHierarchy());
      EXPECT_GT(figure->transform().position().y, s.holeTransform->position().y - 0.5f * data_->fighters.of(true, c.kind).size);
    }
  }
}

// In the attack phase the camera rides on its mount, which frames the fight: on every frame of a
// played battle, at a portrait and a landscape size, each live fighter (its feet and its head) is
// on the screen, and so is the hole while figures leave it or none of the player's is out; the
// view moves in small, smoothly changing steps and never shakes back and forth; and at the clash a
// Mini stands tall enough to read.
TEST_F(GameSceneTest, TheAttackViewFollowsTheFightWithEveryFighterOnScreen) {
  using Mallow::CharacterType;
  for (const engine::Vec2 size : {engine::Vec2(540.0f, 960.0f), engine::Vec2(960.0f, 540.0f)}) {
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    loop_.runtime().screen().SetSize(w, h);
    std::vector<LevelDef::Figure> figures;
    for (int i = 0; i < 6; ++i) figures.push_back({CharacterType::Mini, 0.0f, -0.3f - 1.1f * static_cast<float>(i)});
    Mallow::GameMain* main =
        BootWith(figures, R"({"stageLevel":0,"scaleLevel":1,"timerLevel":0,"pointLevel":0,"coin":0})",
                 {CharacterType::Mini, CharacterType::Mini, CharacterType::Mini, CharacterType::Medium});
    ASSERT_NE(main, nullptr);
    Mallow::GameStat& s = main->gameStat;
    auto* framing = s.attackPhaseCameraTransform->sceneObject()->GetBehaviour<BattleFraming>();
    ASSERT_NE(framing, nullptr);
    Click(s.upgradeUI->startButton);
    // Drag the hole down the line of Minis until the ground is empty.
    const engine::Vec2 anchor(0.5f * size.x, 0.5f * size.y);
    services_.input.Push(engine::PointerEvent::MouseMove(anchor));
    services_.input.Push(engine::PointerEvent::MouseDown(0, anchor));
    Frame();
    services_.input.Push(engine::PointerEvent::MouseMove(anchor + engine::Vec2(0.0f, -60.0f)));
    for (int i = 0; i < 400 && s.getCharacterTypes.size() < figures.size(); ++i) Frame();
    services_.input.Push(engine::PointerEvent::MouseUp(0, anchor));
    ASSERT_EQ(s.getCharacterTypes.size(), figures.size());
    EXPECT_FALSE(framing->framing()) << "the collect phase's camera follows the hole";
    for (int i = 0; i < 600 && s.currentPhase != Mallow::GamePhase::Attack; ++i) Frame();
    ASSERT_EQ(s.currentPhase, Mallow::GamePhase::Attack);
    ASSERT_TRUE(framing->framing()) << "the camera rides on the mount";

    Mallow::EntityManager& store = *main->masterSystem->entityManager();
    const engine::Camera* camera = s.mainCamera;
    const engine::Vec3 hole = s.holeComponent->owner->transform->position();
    const auto onScreen = [&](const engine::Vec3& p) {
      const engine::Vec3 q = camera->WorldToScreenPoint(p, w, h);
      return q.z > 0.0f && q.x >= 0.0f && q.x <= size.x && q.y >= 0.0f && q.y <= size.y;
    };
    engine::Button* mini = s.attackUI->attackButtons[0]->button;
    const engine::Rect r = mini->sceneObject()->GetBehaviour<engine::RectTransform>()->pixelRect();
    services_.input.Push(engine::PointerEvent::MouseMove(engine::Vec2(r.centerX(), r.centerY())));
    services_.input.Push(engine::PointerEvent::MouseDown(0, engine::Vec2(r.centerX(), r.centerY())));
    engine::Vec3 last = camera->transform().position();
    engine::Vec3 lastStep(0.0f);
    float largestStep = 0.0f, largestChange = 0.0f, miniAtClash = 0.0f;
    int frames = 0, offScreen = 0, holeWanted = 0, reversals = 0;
    for (; frames < 2400 && !s.isFinished; ++frames) {
      Frame();
      if (frames == 60) services_.input.Push(engine::PointerEvent::MouseUp(0, engine::Vec2(r.centerX(), r.centerY())));
      const engine::Vec3 at = camera->transform().position();
      largestStep = std::max(largestStep, glm::length(at - last));
      largestChange = std::max(largestChange, glm::length((at - last) - lastStep));
      if (glm::dot(at - last, lastStep) < 0.0f && glm::length(at - last) > 0.01f && glm::length(lastStep) > 0.01f) ++reversals;
      lastStep = at - last, last = at;
      bool players = false, enemyNearPlayer = false;
      float nearestEnemy = 1e9f, frontmostPlayer = -1e9f;
      store.Foreach<CharacterComponentGroup>([&](CharacterComponentGroup& g) {
        if (!g.data1 || g.data1->isDeath) return;
        const engine::Vec3 p = g.entity->transform->position();
        const float height = framing->heights[static_cast<std::size_t>(g.data1->characterType)];
        if (!onScreen(p) || !onScreen(p + engine::Vec3(0.0f, height, 0.0f))) ++offScreen;
        if (g.data1->isPlayer) {
          players = true;
          frontmostPlayer = std::max(frontmostPlayer, p.z);
        } else {
          nearestEnemy = std::min(nearestEnemy, p.z);
        }
      });
      enemyNearPlayer = players && nearestEnemy - frontmostPlayer < 1.5f;
      // The view eases over to the hole when it starts to matter: give it half a second.
      holeWanted = store.GetEntityNumbers<SpawnEffectComponentGroup>() > 0 || !players ? holeWanted + 1 : 0;
      if (holeWanted > 30) {
        EXPECT_TRUE(onScreen(hole)) << "frame " << frames << ": the hole, while it matters";
      }
      // A Mini's height on the screen when the fronts have met, seen at the start of the clash.
      if (enemyNearPlayer && miniAtClash == 0.0f)
        store.Foreach<CharacterComponentGroup>([&](CharacterComponentGroup& g) {
          if (!g.data1 || g.data1->isDeath || g.data1->characterType != CharacterType::Mini) return;
          const engine::Vec3 p = g.entity->transform->position();
          miniAtClash = std::max(miniAtClash, camera->WorldToScreenPoint(p + engine::Vec3(0.0f, 0.8f, 0.0f), w, h).y -
                                                  camera->WorldToScreenPoint(p, w, h).y);
        });
    }
    EXPECT_TRUE(s.isFinished) << "the battle came to an end in " << frames << " frames";
    EXPECT_EQ(offScreen, 0) << "fighter views off the screen";
    EXPECT_LT(largestStep, 0.8f) << "no jump";
    EXPECT_LT(largestChange, 0.1f) << "the view's speed builds up and dies down over frames";
    EXPECT_EQ(reversals, 0) << "no shake: the view never turns back on itself from one frame to the next";
    EXPECT_GT(miniAtClash, w < h ? 35.0f : 20.0f) << "a Mini at the clash, in pixels";
  }
}

}  // namespace
