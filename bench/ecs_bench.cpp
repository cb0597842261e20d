// The entity store's walk against a plain loop: one system-style update over a two-component
// group (the figure's movement speed from its combat record), and the same update over a
// std::vector holding the same two components by value.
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

}  // namespace

BENCHMARK(ecs_walk)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(plain_loop)->Arg(1000)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
