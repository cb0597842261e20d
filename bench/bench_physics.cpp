// The per-frame physics costs of the collect phase: rebuilding the ground's collision mesh
// around a moving hole, and one fixed step with 300 figures resting or moving; the rebuild
// counts its heap allocations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/player/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "bench/alloc_report.hpp"
#include "tests/support/opening_ground.hpp"

using namespace engine;

namespace {

// The game's arrangement: the ground with its opening (a 2D shape at 1/200 under a transform
// of scale 200, a mesh collider on the x-z plane); optionally 300 standing capsule figures.
struct Field {
  FrameLoop loop;
  PhysicsWorld world{loop.runtime()};
  Scene* scene = loop.scenes().CreateScene("Bench");
  sinkhole::test::OpeningGround ground{*scene};
  std::vector<Rigidbody*> figures;

  explicit Field(int figureCount) {
    for (int i = 0; i < figureCount; ++i) {
      const Vec3 at(-9.5f + float(i % 20), 0.0f, -7.0f + float(i / 20));
      figures.push_back(sinkhole::test::AddStandingFigure(*scene, at)->GetBehaviour<Rigidbody>());
    }
    CutHole(Vec2(-40.0f, 0.0f), 2.0f);
    for (int i = 0; i < 600 && !AllSleeping(); ++i) world.Step();
  }

  bool AllSleeping() const {
    for (const Rigidbody* rb : figures)
      if (!rb->IsSleeping()) return false;
    return true;
  }

  // The hole's rebuild (path, new mesh, the collider's swap) and the swap itself, as the next
  // step would do it.
  void CutHole(Vec2 centre, float radius) {
    ground.CutHole(centre, radius);
    world.SyncTransforms();
  }
};

// A hole circling inside the ground, one rebuild per iteration.
void RunRebuild(benchmark::State& state, int figures) {
  Field field(figures);
  int frame = 0;
  const sinkhole::test::Allocations before = sinkhole::test::AllocationTally();
  for (auto _ : state) {
    const float t = float(frame++) * 0.02f;
    field.CutHole(Vec2(6.0f * std::cos(t), 4.0f * std::sin(t)), 2.0f);
    benchmark::DoNotOptimize(field.ground.generated.get());
  }
  sinkhole::bench::ReportAllocations(state, "rebuild", sinkhole::test::AllocationTally() - before, double(state.iterations()));
  state.counters["triangles"] = field.ground.generated ? field.ground.generated->triangleCount() : 0;
}

void BM_GroundRebuild(benchmark::State& state) { RunRebuild(state, 0); }
void BM_GroundRebuildWith300Resting(benchmark::State& state) { RunRebuild(state, 300); }

void BM_Step300Resting(benchmark::State& state) {
  Field field(300);
  if (!field.AllSleeping()) state.SkipWithError("the figures did not come to rest");
  for (auto _ : state) field.world.Step();
  state.counters["asleep"] = field.AllSleeping() ? 1 : 0;
}

// Figures marching back and forth, as the attack phase sets their velocities every frame.
void BM_Step300Awake(benchmark::State& state) {
  Field field(300);
  int step = 0;
  for (auto _ : state) {
    const float dir = (step++ / 60) % 2 == 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < field.figures.size(); ++i)
      field.figures[i]->SetVelocity(Vec3(dir * 0.8f, 0.0f, (i % 2 == 0 ? 0.3f : -0.3f) * dir));
    field.world.Step();
  }
  state.counters["manifolds"] = field.world.stats().manifolds;
}

}  // namespace

BENCHMARK(BM_GroundRebuild)->Name("ground_rebuild")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRebuildWith300Resting)->Name("ground_rebuild/300_resting")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300Resting)->Name("step/300_resting")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300Awake)->Name("step/300_awake")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
