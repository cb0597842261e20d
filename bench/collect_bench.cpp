// The collect phase's per-frame cost with 300 figures on the ground: the scheduler's pass while
// the hole is steered (move, arrow, ground opening rebuild, countdown, the figures' escape walk),
// and a whole frame with the physics step, with the heap allocations per frame counted.
#include <benchmark/benchmark.h>

#include "tests/game/collect/stage.hpp"
#include "bench/alloc_report.hpp"

namespace {
using sinkhole::bench::ReportAllocations;
using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

using sinkhole::test::collect::Stage;
using engine::Vec2;
using engine::Vec3;

// 300 small figures in a 30 x 10 grid on the near half of the field; the hole is steered to
// and fro along a lane on the far half, so the field stays the same from frame to frame.
std::unique_ptr<Stage> SteeredStage() {
  auto stage = std::make_unique<Stage>();
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 10; ++j)
      stage->AddFigure(Mallow::CharacterType::Mini, Vec2(-10.15f + 0.7f * static_cast<float>(i), -8.5f + 0.7f * static_cast<float>(j)));
  stage->holeData.defaultTimer = 1e6f;  // no time-out while measuring
  stage->BootAndStart(Stage::GameSystems());
  stage->hole->transform().SetPosition(Vec3(0.0f, 0.0f, 5.0f));
  stage->Frames(30);  // the figures settle
  return stage;
}

// Turns the hole round every `period` frames.
struct Steering {
  int frame = 0;
  void Next(Stage& s, int period = 120) {
    if (frame++ % period != 0) return;
    const float dx = (frame / period) % 2 == 0 ? 10.0f : -10.0f;
    s.bus().onOneTouchBegin(Vec3(300, 300, 0));
    s.bus().onOneTouchMove(Vec3(300 + dx, 300, 0));
  }
};

void BM_SchedulerPassWhileSteering(benchmark::State& state) {
  auto stage = SteeredStage();
  Steering steering;
  for (int i = 0; i < 240; ++i) {  // warm: every buffer at its size
    steering.Next(*stage);
    stage->master->OnUpdate(1.0f / 60.0f);
  }
  const Allocations before = AllocationTally();
  for (auto _ : state) {
    steering.Next(*stage);
    stage->master->OnUpdate(1.0f / 60.0f);
  }
  ReportAllocations(state, "frame", AllocationTally() - before, double(state.iterations()));
}
BENCHMARK(BM_SchedulerPassWhileSteering);

// The same pass with the finger lifted: the countdown, the figures' walk and the camera only.
void BM_SchedulerPassAtRest(benchmark::State& state) {
  auto stage = SteeredStage();
  for (int i = 0; i < 60; ++i) stage->master->OnUpdate(1.0f / 60.0f);
  const Allocations before = AllocationTally();
  for (auto _ : state) stage->master->OnUpdate(1.0f / 60.0f);
  ReportAllocations(state, "frame", AllocationTally() - before, double(state.iterations()));
}
BENCHMARK(BM_SchedulerPassAtRest);

void BM_WholeFrameWhileSteering(benchmark::State& state) {
  auto stage = SteeredStage();
  Steering steering;
  for (int i = 0; i < 240; ++i) {
    steering.Next(*stage);
    stage->loop.Frame(1.0f / 60.0f);
  }
  const Allocations before = AllocationTally();
  for (auto _ : state) {
    steering.Next(*stage);
    stage->loop.Frame(1.0f / 60.0f);
  }
  ReportAllocations(state, "frame", AllocationTally() - before, double(state.iterations()));
  state.counters["figures"] = double(stage->master->entityManager()->GetEntityNumbers<FallItemComponentGroup>());
}
BENCHMARK(BM_WholeFrameWhileSteering)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
