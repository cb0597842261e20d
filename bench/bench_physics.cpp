// The per-frame physics costs of the collect phase: rebuilding the ground's collision mesh
// around a moving hole, and one fixed step with 300 figures resting or moving; the rebuild
// counts its heap allocations. Beside them: the engine's step against bare Bullet stepping the
// same bodies on the same ground (the ratio is the engine's overhead), and taking a whole crowd
// out of the world at once, as the end of the collect phase does.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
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
  sinkhole::test::OpeningGround ground;
  std::vector<Rigidbody*> figures;

  // Up to 300 figures stand 1 m apart in rows of 20 on the 24 x 18 ground and settle until they
  // sleep; a larger crowd stands on a grid as wide as the ground allows (a 60 x 60 ground from
  // 1,000 figures on), placed asleep when `placedAsleep`, else settled too.
  explicit Field(int figureCount, bool placedAsleep = false)
      : Field(figureCount, placedAsleep, figureCount > 300 ? Vec2(30.0f) : Vec2(12.0f, 9.0f)) {}
  // The same on a ground of 2 * halfSize, cut in cells of `cellSize` (0: one region) from the
  // start; on the 60 x 60 ground the crowd stands on a square grid around the middle.
  Field(int figureCount, bool placedAsleep, Vec2 halfSize, float cellSize = 0.0f) : ground(*scene, halfSize) {
    ground.ground2D->SetCellSize(cellSize);
    ground.groundMesh->SetCellSize(cellSize);
    const bool wide = halfSize.x >= 30.0f;
    const int columns = wide ? static_cast<int>(std::ceil(std::sqrt(float(figureCount)))) : 20;
    const float spacing = wide ? std::min(1.0f, 50.0f / float(columns)) : 1.0f;  // corners left free
    const Vec2 first = wide ? Vec2(-0.5f * spacing * float(columns - 1)) : Vec2(-9.5f, -7.0f);
    for (int i = 0; i < figureCount; ++i) {
      const Vec3 at(first.x + spacing * float(i % columns), 0.0f, first.y + spacing * float(i / columns));
      Rigidbody* rb = sinkhole::test::AddStandingFigure(*scene, at)->GetBehaviour<Rigidbody>();
      rb->SetStartAsleep(placedAsleep);
      figures.push_back(rb);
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

// The triangles' shape: longest edge squared over area (4 for half a square; a sliver's is in
// the hundreds), its median and maximum over the mesh.
void CountQuality(benchmark::State& state, const Mesh& m) {
  std::vector<double> q;
  for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    const glm::dvec3 a(m.vertices[m.triangles[t]]), b(m.vertices[m.triangles[t + 1]]), c(m.vertices[m.triangles[t + 2]]);
    const double area = 0.5 * glm::length(glm::cross(b - a, c - a));
    const double edge = std::max({glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
    if (area > 0.0) q.push_back(edge * edge / area);
  }
  if (q.empty()) return;
  std::sort(q.begin(), q.end());
  state.counters["quality_median"] = q[q.size() / 2];
  state.counters["quality_max"] = q.back();
}

// A hole circling inside the ground, one rebuild per iteration; the ground cut along cells of
// `cellSize` metres (0: as one region).
void RunRebuild(benchmark::State& state, int figures, float cellSize) {
  Field field(figures);
  field.ground.ground2D->SetCellSize(cellSize);
  field.ground.groundMesh->SetCellSize(cellSize);
  int frame = 0;
  const sinkhole::test::Allocations before = sinkhole::test::AllocationTally();
  for (auto _ : state) {
    const float t = float(frame++) * 0.02f;
    field.CutHole(Vec2(6.0f * std::cos(t), 4.0f * std::sin(t)), 2.0f);
    benchmark::DoNotOptimize(field.ground.generated.get());
  }
  sinkhole::bench::ReportAllocations(state, "rebuild", sinkhole::test::AllocationTally() - before, double(state.iterations()));
  state.counters["triangles"] = field.ground.generated ? field.ground.generated->triangleCount() : 0;
  if (field.ground.generated) CountQuality(state, *field.ground.generated);
}

void BM_GroundRebuild(benchmark::State& state) { RunRebuild(state, 0, float(state.range(0))); }
void BM_GroundRebuildWith300Resting(benchmark::State& state) { RunRebuild(state, 300, float(state.range(0))); }

void BM_Step300Resting(benchmark::State& state) {
  Field field(300);
  if (!field.AllSleeping()) state.SkipWithError("the figures did not come to rest");
  for (auto _ : state) field.world.Step();
  state.counters["asleep"] = field.AllSleeping() ? 1 : 0;
}

// Figures marching back and forth, as the attack phase sets their velocities every frame, over
// the ground cut along cells of the argument's metres (0: as one region, the hole near the
// middle of the crowd's lane).
void BM_Step300Awake(benchmark::State& state) {
  Field field(300);
  field.ground.ground2D->SetCellSize(float(state.range(0)));
  field.ground.groundMesh->SetCellSize(float(state.range(0)));
  field.CutHole(Vec2(0.5f, 9.0f), 1.5f);
  int step = 0;
  for (auto _ : state) {
    const float dir = (step++ / 60) % 2 == 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < field.figures.size(); ++i)
      field.figures[i]->SetVelocity(Vec3(dir * 0.8f, 0.0f, (i % 2 == 0 ? 0.3f : -0.3f) * dir));
    field.world.Step();
  }
  state.counters["manifolds"] = field.world.stats().manifolds;
}

// The same ground and standing capsules in a Bullet world of their own, with nothing of the
// engine around it: what Bullet alone costs for the field.
struct BareField {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btBvhTriangleMeshShape> groundShape;
  std::unique_ptr<btCollisionObject> ground;
  btCapsuleShape capsule{0.2f, 0.6f};  // radius 0.2, 1 end to end
  std::vector<std::unique_ptr<btRigidBody>> figures;

  // Copies the engine field's ground mesh (its x-y plane laid onto x-z) and figure places.
  explicit BareField(const Field& f) {
    world.setForceUpdateAllAabbs(false);
    const Mesh& m = *f.ground.generated;
    for (const Vec3& v : m.vertices) vertices.emplace_back(v.x, 0.0f, v.y);
    indices.assign(m.triangles.begin(), m.triangles.end());
    mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                        3 * int(sizeof(int)), static_cast<int>(vertices.size()),
                                                        &vertices[0][0], int(sizeof(btVector3)));
    groundShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
    ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(groundShape.get());
    ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(ground.get());
    btVector3 inertia;
    capsule.calculateLocalInertia(1.0f, inertia);
    for (const Rigidbody* rb : f.figures) {
      const Vec3 p = rb->sceneObject()->transform().position();
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &capsule, inertia);
      auto body = std::make_unique<btRigidBody>(info);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y + 0.5f, p.z)));
      body->setDamping(0.0f, 0.05f);
      body->setAngularFactor(btVector3(0, 1, 0));
      world.addRigidBody(body.get());
      figures.push_back(std::move(body));
    }
  }
  ~BareField() {
    for (auto& b : figures) world.removeRigidBody(b.get());
    world.removeCollisionObject(ground.get());
  }
};

// Marching figures, as in step/N_awake: the engine's step (velocities set through the
// rigidbodies) and bare Bullet's, interleaved, each timed on its own.
void BM_EngineOverBullet(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Field field(count);
  BareField bare(field);
  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0.0, bulletSeconds = 0.0;
  int step = 0;
  for (auto _ : state) {
    const float dir = (step++ / 60) % 2 == 0 ? 1.0f : -1.0f;
    const Clock::time_point t0 = Clock::now();
    for (std::size_t i = 0; i < field.figures.size(); ++i)
      field.figures[i]->SetVelocity(Vec3(dir * 0.8f, 0.0f, (i % 2 == 0 ? 0.3f : -0.3f) * dir));
    field.world.Step();
    const Clock::time_point t1 = Clock::now();
    for (std::size_t i = 0; i < bare.figures.size(); ++i) {
      btRigidBody& b = *bare.figures[i];
      b.setLinearVelocity(btVector3(dir * 0.8f, b.getLinearVelocity().y(), (i % 2 == 0 ? 0.3f : -0.3f) * dir));
      b.activate(true);
    }
    bare.world.stepSimulation(PhysicsWorld::kDefaultFixedTimeStep, 0, PhysicsWorld::kDefaultFixedTimeStep);
    const Clock::time_point t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    bulletSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["engine_us"] = engineSeconds / n * 1e6;
  state.counters["bullet_us"] = bulletSeconds / n * 1e6;
  state.counters["ratio"] = bulletSeconds > 0.0 ? engineSeconds / bulletSeconds : 0.0;
}

// A whole crowd leaves the world in one frame (the end of the collect phase): every figure is
// deactivated, then one step. Linear in the crowd when each removal is O(1).
void BM_RemoveCrowd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<Field>(count, true);
    state.ResumeTiming();
    for (Rigidbody* rb : field->figures) rb->sceneObject()->SetActive(false);
    field->world.Step();
    state.PauseTiming();
    field.reset();
    state.ResumeTiming();
  }
  state.counters["figures"] = count;
}

// A steered frame over a marching crowd: the hole circles in one corner of the ground (one
// rebuild) and the 300 figures step. With the ground in cells, only the cells the hole touches
// are rebuilt and only their contacts made again, so what Bullet allocates does not grow with
// the crowd.
void BM_SteeredStep300Awake(benchmark::State& state) {
  Field field(300);
  field.ground.ground2D->SetCellSize(float(state.range(0)));
  field.ground.groundMesh->SetCellSize(float(state.range(0)));
  int step = 0;
  auto frame = [&] {
    const float dir = (step / 60) % 2 == 0 ? 1.0f : -1.0f;
    const float t = float(step++) * 0.02f;
    for (std::size_t i = 0; i < field.figures.size(); ++i)
      field.figures[i]->SetVelocity(Vec3(dir * 0.8f, 0.0f, (i % 2 == 0 ? 0.3f : -0.3f) * dir));
    field.CutHole(Vec2(-10.0f + std::cos(t), 8.0f + 0.5f * std::sin(t)), 0.75f);
    field.world.Step();
  };
  for (int i = 0; i < 120; ++i) frame();  // every buffer at its size
  const sinkhole::test::Allocations before = sinkhole::test::AllocationTally();
  for (auto _ : state) frame();
  sinkhole::bench::ReportAllocations(state, "frame", sinkhole::test::AllocationTally() - before, double(state.iterations()));
}

// A steered frame over a crowd at rest, at 100 and at 3,000 figures placed asleep on the 60 x 60
// ground cut in 4 m cells: the hole circles in a corner away from the crowd (one rebuild and one
// step per frame). What the libraries allocate depends on the cells the hole touches, not on the
// size of the ground or of the crowd.
void BM_SteeredFrameOverCrowd(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)), true, Vec2(30.0f), 4.0f);
  // One turn of the hole every 300 frames; measured over whole turns, so both crowd sizes see
  // the same rebuilds.
  int step = 0;
  auto frame = [&] {
    const float t = float(step++ % 300) * (6.2831853f / 300.0f);
    field.CutHole(Vec2(-28.0f + std::cos(t), 28.0f + 0.5f * std::sin(t)), 0.75f);
    field.world.Step();
  };
  for (int i = 0; i < 300; ++i) frame();
  if (!field.AllSleeping()) state.SkipWithError("the crowd did not stay asleep");
  const sinkhole::test::Allocations before = sinkhole::test::AllocationTally();
  for (auto _ : state) frame();
  sinkhole::bench::ReportAllocations(state, "frame", sinkhole::test::AllocationTally() - before, double(state.iterations()));
}

}  // namespace

BENCHMARK(BM_SteeredFrameOverCrowd)
    ->Name("steered_frame/crowd_asleep")
    ->Arg(100)
    ->Arg(3000)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteeredStep300Awake)->Name("steered_step/300_awake/cell")->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineOverBullet)->Name("step_over_bare_bullet")->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveCrowd)->Name("remove_crowd")->Arg(1000)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundRebuild)->Name("ground_rebuild/cell")->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRebuildWith300Resting)->Name("ground_rebuild/300_resting/cell")->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300Resting)->Name("step/300_resting")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300Awake)->Name("step/300_awake/cell")->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
