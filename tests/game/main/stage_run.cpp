// The stage fixture: services, scenes, the event record, the Singleton reset between tests.
#include "tests/game/main/stage_run.hpp"


#include "content/game/game_data.hpp"
#include "content/game/stage_scenes.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frame/singleton.hpp"
#include "game/services/multi_platform_touch_utils.hpp"

namespace sinkhole::test::main {

// Runs a real stage inside the test process and keeps a record of the events it raises. The
// StageRun constructor clears process-wide state, hands its own store and resources to the loop's
// runtime, registers the scenes and attaches the recorder, so a test can go straight to Boot or
// LoadGame. Boot loads the scene and steps frames through RunUntil until the updater is on.
// Meanwhile Recorder copies each event's name, frame and first argument, so the entries outlive
// the views passed in.
void Recorder::OnEventRaised(std::string_view name, std::span<const Mallow::TraceArg> args) {
  Raise r{std::string(name), engine::Runtime::Current().time().frameCount,
          args.empty() ? std::string() : std::string(args[0].text)};
  raises.push_back(r);
  // The callback gets a reference into raises, which holds only until the vector next grows.
  if (onRaise) onRaise(raises.back());
}

int Recorder::Count(std::string_view name) const {
  int n = 0;
  for (const Raise& r : raises) n += r.name == name;
  return n;
}

std::int64_t Recorder::FirstFrame(std::string_view name) const {
  for (const Raise& r : raises)
    if (r.name == name) return r.frame;
  return -1;
}

std::shared_ptr<const content::game::GameData> ShortStageData() {
  using Mallow::CharacterType;
  // The static runs the lambda once, so a failed load is kept as well: later calls return the same
  // null pointer.
  static const std::shared_ptr<const content::game::GameData> data = [] {
    std::string error;
    std::shared_ptr<const content::game::GameData> game =
        content::game::LoadGameData(content::game::DefaultDataRoot(), &error);
    EXPECT_NE(game, nullptr) << error;
    if (!game) return std::shared_ptr<const content::game::GameData>();
    // A copy, so the loaded data stays as it was and only the levels differ.
    auto shortData = std::make_shared<content::game::GameData>(*game);
    content::game::LevelDef level;
    level.name = "level_short";
    level.enemyTypes = {CharacterType::Mini, CharacterType::Mini, CharacterType::Medium};
    // The figures with 0.0f as their first number stand at z = 5 and 10, the two stops the
    // run-through test steers to.
    level.figures = {{CharacterType::Mini, -2.0f, 2.5f},   {CharacterType::Mini, 2.0f, 3.0f},
                     {CharacterType::Mini, 0.0f, 5.0f},    {CharacterType::Medium, -3.5f, 6.5f},
                     {CharacterType::Medium, 3.5f, 7.0f},  {CharacterType::Big, 0.0f, 10.0f}};
    shortData->levels = {level};
    return std::shared_ptr<const content::game::GameData>(std::move(shortData));
  }();
  return data;
}

void UpdateProbe::OnUpdate(float) {
  frames_->push_back(engine::Runtime::Current().time().frameCount);
  if (onUpdate) onUpdate();
}

StageRun::StageRun() {
  EXPECT_TRUE(store.Open(dir / "store.db")) << store.lastError();
  // A fixed seed makes the random draws start from the same point in each test.
  engine::random::Seed(11);
  Mallow::MultiPlatformTouchUtils::Reset();
  // Each test is a fresh process start: no preload has run.
  delete Mallow::Singleton::instance;
  Mallow::Singleton::instance = nullptr;
  loop.runtime().SetService<engine::KeyValueStore>(&store);
  resources.SetClock(&loop.runtime().time());
  loop.runtime().SetService<engine::Resources>(&resources);
  content::game::SetGameData(loop.runtime(), ShortStageData());
  content::game::RegisterStageScenes(loop.scenes());
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(&recorder);
}

// The loop is declared before the store, the resources and the recorder, so it is destroyed after
// them. Detaching them here keeps its runtime from holding pointers to dead objects.
StageRun::~StageRun() {
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(nullptr);
  loop.runtime().SetService<engine::KeyValueStore>(nullptr);
  loop.runtime().SetService<engine::Resources>(nullptr);
  store.Close();
}

Mallow::GameMain* StageRun::LoadGame() {
  loop.scenes().LoadNow(content::game::kGameScene);
  return gameMain();
}

Mallow::GameMain* StageRun::gameMain() {
  engine::Scene* scene = loop.scenes().GetSceneByName(content::game::kGameScene);
  return scene ? scene->FindBehaviour<Mallow::GameMain>(true) : nullptr;
}

// The condition is tested before each frame and once more after the last, so a limit of 60 means
// up to 61 tests, and a condition that already holds runs no frame.
bool StageRun::RunUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

Mallow::GameMain* StageRun::Boot() {
  Mallow::GameMain* main = LoadGame();
  EXPECT_NE(main, nullptr);
  if (!main) return nullptr;
  // Not fatal: if the updater is still off after 60 frames, the failure is recorded and main is
  // returned all the same.
  EXPECT_TRUE(RunUntil([&] { return main->updater && main->updater->enabled(); }, 60));
  return main;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
// runs on after a failure.
void StageRun::StoreRecord(const std::string& json) { ASSERT_TRUE(store.SetString("GameSave", json)); }

std::string StageRun::StoredRecord() { return store.GetString("GameSave", ""); }

}  // namespace sinkhole::test::main
