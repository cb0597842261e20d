// The game frame's costs on a whole stage: booting the game scene to the upgrade panel, and one
// frame of the collect phase (all fifteen systems, physics, the ground's rebuild under a moving
// hole) with 300 figures on the ground. Heap allocations per frame are counted alongside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/game/game_data.hpp"
#include "content/game/stage_scenes.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/resources.hpp"
#include "engine/ui/graphic.hpp"  // before button.hpp, whose OnCloned needs it
#include "engine/ui/button.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/master_system.hpp"
#include "game/frame/singleton.hpp"
#include "bench/alloc_report.hpp"
#include "tests/support/headless_services.hpp"

namespace {

using sinkhole::bench::ReportAllocations;
using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

constexpr float kFrame = 1.0f / 60.0f;

// The engine services of a run, and the game's scenes over `data`.
struct Run {
  engine::FrameLoop loop;
  sinkhole::test::HeadlessServices services{loop};
  engine::Resources resources;

  explicit Run(std::shared_ptr<const content::game::GameData> data) {
    content::game::SetGameData(loop.runtime(), std::move(data));
    resources.SetClock(&loop.runtime().time());
    loop.runtime().SetService<engine::Resources>(&resources);
    content::game::RegisterStageScenes(loop.scenes());
  }
  ~Run() { loop.runtime().SetService<engine::Resources>(nullptr); }

  Mallow::GameMain* gameMain() {
    engine::Scene* s = loop.scenes().GetSceneByName(content::game::kGameScene);
    return s ? s->FindBehaviour<Mallow::GameMain>(true) : nullptr;
  }
  // Frames until the updater is on: the upgrade panel's first frame follows.
  int BootFrames() {
    int frames = 0;
    for (Mallow::GameMain* m = gameMain(); m && !(m->updater && m->updater->enabled()); ++frames) loop.Frame(kFrame);
    return frames;
  }
};

// The game's data from the data folder, loaded once.
std::shared_ptr<const content::game::GameData> GameData() {
  static const std::shared_ptr<const content::game::GameData> data = [] {
    std::string error;
    std::shared_ptr<const content::game::GameData> d =
        content::game::LoadGameData(content::game::DefaultDataRoot(), &error);
    if (!d) {
      std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
      std::exit(1);
    }
    return d;
  }();
  return data;
}

// Scene build and boot frames, the preload already done (every stage after the first).
void BM_BootToUpgradePanel(benchmark::State& state) {
  Run run(GameData());
  int frames = 0;
  for (auto _ : state) {
    run.loop.scenes().LoadNow(content::game::kGameScene);
    frames = run.BootFrames();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_BootToUpgradePanel)->Unit(benchmark::kMillisecond);

// The game's data with one level of `figures` figures in a grid in front of the hole.
std::shared_ptr<const content::game::GameData> CrowdedData(int figures) {
  auto c = std::make_shared<content::game::GameData>(*GameData());
  c->ground.rect = collect::GroundRect{-20.0f, 20.0f, -10.0f, 30.0f, 0.0f};
  content::game::LevelDef level = c->levels.front();
  level.figures.clear();
  for (int i = 0; i < figures; ++i) {
    const auto kind = static_cast<Mallow::CharacterType>(i % 3);
    level.figures.push_back({kind, -15.0f + 1.5f * static_cast<float>(i % 20), 3.0f + 1.5f * static_cast<float>(i / 20)});
  }
  c->levels = {level};
  return c;
}

// One collect-phase frame with the hole steered across the field (the opening rebuilt every
// frame).
void BM_CollectFrame(benchmark::State& state) {
  Run run(CrowdedData(static_cast<int>(state.range(0))));
  run.loop.scenes().LoadNow(content::game::kGameScene);
  run.BootFrames();
  Mallow::GameMain* main = run.gameMain();
  main->gameStat.upgradeUI->startButton->onClick();
  main->gameStat.holeComponent->collectPeriod = 1e9f;  // no countdown end during the run
  // Steer right and left along the front row, over and over.
  Mallow::GameEvent& bus = *main->masterSystem->gameEvent();
  bus.onOneTouchBegin(engine::Vec3(270, 480, 0));
  for (int i = 0; i < 60; ++i) run.loop.Frame(kFrame);  // the figures settle
  long frames = 0;
  const Allocations before = AllocationTally();
  for (auto _ : state) {
    const float dx = (frames / 120) % 2 == 0 ? 40.0f : -40.0f;
    bus.onOneTouchMove(engine::Vec3(270 + dx, 480, 0));
    run.loop.Frame(kFrame);
    ++frames;
  }
  ReportAllocations(state, "frame", AllocationTally() - before, static_cast<double>(frames));
}
BENCHMARK(BM_CollectFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
