// The cells of the ground that the opening cuts: the shape of their triangles (longest edge
// squared over area, 4 for half a square) for holes of several sizes and places, and what a
// physics step costs with figures standing or walking on those cells, against the same figures
// on the same ground without the opening (its cells all two triangles each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry2d/shape_mesh.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/opening_ground.hpp"

using namespace engine;

namespace {

constexpr float kCell = 4.0f;                  // the game's cell size
constexpr Vec2 kHalfSize(12.0f, 18.0f);        // the game's 24 x 36 ground: 6 x 9 cells of 4 m

struct HolePlace {
  const char* name;
  Vec2 centre;  // world x-z; cell lines at x = -12, -8, ... and z = -18, -14, ...
};
constexpr HolePlace kPlaces[] = {
    {"cell_middle", {-2.0f, 0.0f}},
    {"cell_line", {0.0f, 0.0f}},
    {"cell_corner", {0.0f, 2.0f}},
    {"ground_edge", {-11.5f, 0.0f}},
};
constexpr float kRadii[] = {0.75f, 1.5f, 3.0f};

// The cell of a point, on the ground's grid.
std::pair<int, int> CellOf(glm::dvec2 p) {
  return {int(std::floor((p.x + double(kHalfSize.x)) / kCell)), int(std::floor((p.y + double(kHalfSize.y)) / kCell))};
}

// The cells whose triangles cover less than a whole cell: those the opening cuts.
std::map<std::pair<int, int>, double> CutCells(const Mesh& m) {
  std::map<std::pair<int, int>, double> area;
  for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    const glm::dvec2 a(m.vertices[m.triangles[t]]), b(m.vertices[m.triangles[t + 1]]), c(m.vertices[m.triangles[t + 2]]);
    area[CellOf((a + b + c) / 3.0)] += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  std::erase_if(area, [](const auto& cell) { return cell.second > double(kCell * kCell) - 1e-3; });
  return area;
}

// Median, p95 and max of edge^2 / area over the triangles of the cut cells, and their count.
void CountCutQuality(benchmark::State& state, const Mesh& m) {
  const auto cut = CutCells(m);
  std::vector<double> q;
  for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    const glm::dvec2 a(m.vertices[m.triangles[t]]), b(m.vertices[m.triangles[t + 1]]), c(m.vertices[m.triangles[t + 2]]);
    if (!cut.count(CellOf((a + b + c) / 3.0))) continue;
    const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    const double edge = std::max({glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
    q.push_back(edge * edge / area);
  }
  if (q.empty()) return;
  std::sort(q.begin(), q.end());
  state.counters["cut_cells"] = double(cut.size());
  state.counters["cut_tris"] = double(q.size());
  state.counters["q_median"] = q[q.size() / 2];
  state.counters["q_p95"] = q[q.size() * 95 / 100];
  state.counters["q_max"] = q.back();
}

// The game's ground in 4 m cells with one opening.
struct Ground {
  FrameLoop loop;
  PhysicsWorld world{loop.runtime()};
  Scene* scene = loop.scenes().CreateScene("Bench");
  sinkhole::test::OpeningGround ground{*scene, kHalfSize};
  Ground() {
    ground.ground2D->SetCellSize(kCell);
    ground.groundMesh->SetCellSize(kCell);
  }
};

// Triangulating the ground with the hole at a place and size: the time of one rebuild and the
// cut cells' triangle shapes.
void BM_CutCellShapes(benchmark::State& state) {
  const HolePlace& place = kPlaces[state.range(0)];
  const float radius = kRadii[state.range(1)];
  Ground g;
  for (auto _ : state) {
    g.ground.CutHole(place.centre, radius);
    benchmark::DoNotOptimize(g.ground.generated.get());
  }
  state.SetLabel(std::string(place.name) + " r=" + std::to_string(radius).substr(0, 4));
  if (g.ground.generated) CountCutQuality(state, *g.ground.generated);
}

// Figures on every cut cell, 0.5 m apart, none within 0.3 m of the opening's rim. With
// `opening` false the same figures stand on the ground with the hole moved off it.
struct CutField : Ground {
  std::vector<Rigidbody*> figures;
  std::vector<Vec2> places;
  CutField(Vec2 centre, float radius, bool opening) {
    ground.CutHole(centre, radius);
    const auto cut = CutCells(*ground.generated);
    for (const auto& [cell, area] : cut) {
      const float x0 = -kHalfSize.x + kCell * float(cell.first), z0 = -kHalfSize.y + kCell * float(cell.second);
      for (float x = x0 + 0.25f; x < x0 + kCell; x += 0.5f)
        for (float z = z0 + 0.25f; z < z0 + kCell; z += 0.5f) {
          if (glm::distance(Vec2(x, z), centre) < radius + 0.3f) continue;
          if (std::fabs(x) > kHalfSize.x - 0.3f || std::fabs(z) > kHalfSize.y - 0.3f) continue;
          places.emplace_back(x, z);
          figures.push_back(
              sinkhole::test::AddStandingFigure(*scene, Vec3(x, 0.0f, z))->GetBehaviour<Rigidbody>());
        }
    }
    if (!opening) ground.CutHole(Vec2(-60.0f, 0.0f), radius);
    world.SyncTransforms();
    for (int i = 0; i < 120; ++i) world.Step();  // landed and settled (awake: under 2 s)
  }
};

// One step with the figures on the cut cells kept awake at rest, as the moving hole keeps the
// figures over the cells it changes; argument 2: 1 = with the opening, 0 = without.
void BM_StepRestingOnCutCells(benchmark::State& state) {
  const HolePlace& place = kPlaces[state.range(0)];
  CutField f(place.centre, kRadii[state.range(1)], state.range(2) != 0);
  for (auto _ : state) {
    for (Rigidbody* rb : f.figures) rb->WakeUp();
    f.world.Step();
  }
  state.SetLabel(std::string(place.name) + (state.range(2) ? " opening" : " no opening"));
  state.counters["figures"] = double(f.figures.size());
  state.counters["manifolds"] = f.world.stats().manifolds;
}

// The same figures walking round the opening, turning back every second.
void BM_StepWalkingOnCutCells(benchmark::State& state) {
  const HolePlace& place = kPlaces[state.range(0)];
  CutField f(place.centre, kRadii[state.range(1)], state.range(2) != 0);
  int step = 0;
  for (auto _ : state) {
    const float dir = (step++ / 60) % 2 == 0 ? 0.6f : -0.6f;
    for (std::size_t i = 0; i < f.figures.size(); ++i) {
      const Vec2 d = glm::normalize(f.places[i] - place.centre);
      f.figures[i]->SetVelocity(Vec3(-d.y * dir, 0.0f, d.x * dir));
    }
    f.world.Step();
  }
  state.SetLabel(std::string(place.name) + (state.range(2) ? " opening" : " no opening"));
  state.counters["figures"] = double(f.figures.size());
  state.counters["manifolds"] = f.world.stats().manifolds;
}

}  // namespace

BENCHMARK(BM_CutCellShapes)->Name("cut_cells/shape")->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRestingOnCutCells)
    ->Name("cut_cells/step_resting")
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWalkingOnCutCells)
    ->Name("cut_cells/step_walking")
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
