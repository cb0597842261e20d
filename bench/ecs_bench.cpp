// The entity store's walk against a plain loop: one system-style update over a two-component
// group (the figure's movement speed from its combat record), and the same update over a
// std::vector holding the same two components by value. Also a raise of a bus event (with its
// trace test, no observer set) against a raise of the engine's plain multicast list.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/frame/game_event.hpp"

using namespace Mallow;

namespace {

constexpr float kDeltaTime = 1.0f / 60.0f;

void Update(CharacterMovementComponent& move, const CharacterComponent& character, float dt) {
  move.movementSpeed += static_cast<float>(character.damage) * dt;
}

void ecs_walk(benchmark::State& state) {
  ECSDefinition::Init();
  engine::Runtime runtime;
  GameEvent bus;
  EntityManager store(bus);
  const auto n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<engine::SceneObject>> figures;
  figures.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto figure = std::make_unique<engine::SceneObject>("figure");
    auto* ec = figure->AddBehaviour<EntityComponent>();
    ec->Add<CharacterMovementComponent>();
    ec->Add<CharacterComponent>()->damage = i % 7;
    bus.onSpawnedEntity(ec->ToEntity());
    figures.push_back(std::move(figure));
  }
  for (auto _ : state) {
    store.Foreach<CharacterMovementComponentGroup>(
        [](CharacterMovementComponentGroup& g, float dt) { Update(*g.data1, *g.data2, dt); }, kDeltaTime);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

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

}  // namespace

BENCHMARK(multicast_raise);
BENCHMARK(event_raise);
BENCHMARK(ecs_walk)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(plain_loop)->Arg(1000)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
