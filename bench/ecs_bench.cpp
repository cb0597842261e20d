// The entity store's walk against a plain loop: one system-style update over a two-component
// group (the figure's movement speed from its combat record), and the same update over a
// std::vector holding the same two components by value. The walk runs with the entities filed
// in the order they were made and in a shuffled order (as pooled spawning files them: records
// then point into the component pools out of order). Also a raise of a bus event (with its
// trace test, no observer set) against a raise of the engine's plain multicast list.
//
// Repetitions are interleaved at random and, on the console, the end prints each walk's median
// against the plain loop's at the same size, with the goal of at most 2.5x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"

using namespace Mallow;

namespace {

constexpr float kDeltaTime = 1.0f / 60.0f;

void Update(CharacterMovementComponent& move, const CharacterComponent& character, float dt) {
  move.movementSpeed += static_cast<float>(character.damage) * dt;
}

void Walk(benchmark::State& state, bool shuffled) {
  ECSDefinition::Init();
  engine::Runtime runtime;
  GameEvent bus;
  EntityManager store(bus);
  const auto n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<engine::SceneObject>> figures;
  figures.reserve(static_cast<std::size_t>(n));
  std::vector<Entity*> entities;
  for (int i = 0; i < n; ++i) {
    auto figure = std::make_unique<engine::SceneObject>("figure");
    auto* ec = figure->AddBehaviour<EntityComponent>();
    ec->Add<CharacterMovementComponent>();
    ec->Add<CharacterComponent>()->damage = i % 7;
    entities.push_back(ec->ToEntity());
    figures.push_back(std::move(figure));
  }
  if (shuffled) std::shuffle(entities.begin(), entities.end(), std::mt19937(12345));
  for (Entity* e : entities) bus.onSpawnedEntity(e);
  for (auto _ : state) {
    store.Foreach<CharacterMovementComponentGroup>(
        [](CharacterMovementComponentGroup& g, float dt) { Update(*g.data1, *g.data2, dt); }, kDeltaTime);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void ecs_walk(benchmark::State& state) { Walk(state, false); }
void ecs_walk_shuffled(benchmark::State& state) { Walk(state, true); }

void plain_loop(benchmark::State& state) {
  struct Figure {
    CharacterMovementComponent move;
    CharacterComponent character;
  };
  const auto n = static_cast<int>(state.range(0));
  std::vector<Figure> figures(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) figures[static_cast<std::size_t>(i)].character.damage = i % 7;
  for (auto _ : state) {
    for (Figure& f : figures) Update(f.move, f.character, kDeltaTime);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Three handlers, as an event of the game typically has.
template <class List>
void RaiseThreeHandlers(benchmark::State& state, List& list) {
  int sum = 0;
  for (int i = 0; i < 3; ++i) list += [&sum](int p) { sum += p; };
  for (auto _ : state) {
    list(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}

void multicast_raise(benchmark::State& state) {
  engine::Multicast<int> list;
  RaiseThreeHandlers(state, list);
}

void event_raise(benchmark::State& state) {
  GameEvent bus;
  RaiseThreeHandlers(state, bus.onGetPoint);
}

// The console's lines, and each run's median time per item kept by name for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[r.run_name.str()] = r.GetAdjustedRealTime();
  }
  // "ecs_walk/1000" against "plain_loop/1000", and so on.
  void PrintRatios() const {
    constexpr double kGoal = 2.5;
    bool all = true;
    for (const char* walk : {"ecs_walk", "ecs_walk_shuffled"})
      for (int n : {1000, 10000, 100000}) {
        const auto w = medians_.find(std::string(walk) + "/" + std::to_string(n) + "/repeats:5");
        const auto p = medians_.find("plain_loop/" + std::to_string(n) + "/repeats:5");
        if (w == medians_.end() || p == medians_.end() || p->second <= 0.0) continue;
        const double ratio = w->second / p->second;
        all = all && ratio <= kGoal;
        std::printf("%-18s %6d entities: %.2fx the plain loop (goal <= %.1fx) %s\n", walk, n, ratio, kGoal,
                    ratio <= kGoal ? "PASS" : "MISS");
      }
    if (!all) std::printf("entity walks: a walk is over its goal\n");
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

BENCHMARK(multicast_raise);
BENCHMARK(event_raise);
BENCHMARK(ecs_walk)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5);
BENCHMARK(ecs_walk_shuffled)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5);
BENCHMARK(plain_loop)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5);

// Random interleaving unless the command line says otherwise: the walks and the plain loop
// share the machine's noise instead of each meeting its own.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  bool console = true;  // another format (JSON for make bench) gets the library's own reporter
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    given = given || a.rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (a.rfind("--benchmark_format=", 0) == 0) console = a == "--benchmark_format=console";
  }
  if (!given) args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (!console) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
  }
  benchmark::Shutdown();
  return 0;
}
