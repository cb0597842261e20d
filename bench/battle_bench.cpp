// The attack phase's per-frame pass of the game systems (rules, steering, release flights) with
// 150 figures a side, without the physics step (bench_physics measures that). A counting
// operator new reports the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/battle/character_movement_system.hpp"
#include "game/battle/character_system.hpp"
#include "game/battle/collision_handler.hpp"
#include "game/battle/damage_system.hpp"
#include "game/battle/game_rule_system.hpp"
#include "game/battle/spawn_character_effect_system.hpp"
#include "game/battle/spawn_character_system.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/level.hpp"
#include "game/frame/master_system.hpp"
#include "game/services/pool_system.hpp"
#include "bench/alloc_report.hpp"

namespace {
using sinkhole::bench::ReportAllocations;
using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

using Mallow::CharacterType;

// Wires a hole, a level and two figure templates into a GameStat, gives it to a MasterSystem with
// seven systems, and times that master's OnUpdate. The templates belong to no scene, and the stat
// keeps pointers to their entity components, so the caller must hold the returned objects for as
// long as the master runs. Once the master exists, its events start the ending and ask for the
// player's figures; the untimed updates come next, then the tally and the loop.
std::unique_ptr<engine::SceneObject> FigureTemplate() {
  auto object = std::make_unique<engine::SceneObject>("Figure");
  engine::SceneObject* root = object->AddChild("Root");
  auto* body = object->AddBehaviour<engine::Rigidbody>();
  auto* handler = object->AddBehaviour<CollisionHandler>();
  auto* entity = object->AddBehaviour<Mallow::EntityComponent>();
  auto* character = entity->Add<CharacterComponent>();
  character->damage = 1;
  character->maxHP = 3;
  // The handler and the rigidbody are behaviours of the object, while the character and movement
  // components belong to the entity, so the links between them are set by hand here.
  character->collisionHandler = handler;
  auto* movement = entity->Add<CharacterMovementComponent>();
  movement->rootTransform = &root->transform();
  movement->rb = body;
  movement->movementSpeed = 3.0f;
  return object;
}

void BM_AttackPhaseFrame(benchmark::State& state) {
  Mallow::ECSDefinition::Init();
  // Used for its scenes only: its own frame is never run, and the loop below calls the master
  // directly.
  engine::FrameLoop loop;
  engine::Scene* scene = loop.scenes().CreateScene("Attack");
  Mallow::GameStat stat;
  engine::SceneObject* hole = scene->CreateObject("Hole");
  hole->transform().SetPosition({0.0f, 0.01f, -2.0f});
  auto* holeEntity = hole->AddBehaviour<Mallow::EntityComponent>();
  holeEntity->Add<HoleComponent>();
  stat.holeComponent = holeEntity->ToEntity()->GetComponent<HoleComponent>();
  stat.holeTransform = &hole->transform();
  Level* level = scene->CreateObject("Level")->AddBehaviour<Level>();
  stat.currentLevel = level;
  const int perSide = static_cast<int>(state.range(0));
  // The enemy side's size enters only through this list, whereas the player's figures are
  // requested one by one further down.
  level->enemyTypes.assign(static_cast<std::size_t>(perSide), CharacterType::Mini);
  stat.getCharacterTypes.assign(10, CharacterType::Mini);
  auto player = FigureTemplate();
  auto enemy = FigureTemplate();
  stat.playerCharacterPrefabs.push_back({player->GetBehaviour<Mallow::EntityComponent>(), CharacterType::Mini});
  stat.enemyCharacterPrefabs.push_back({enemy->GetBehaviour<Mallow::EntityComponent>(), CharacterType::Mini});

  std::vector<std::unique_ptr<Mallow::AGameSystem>> systems;
  systems.push_back(std::make_unique<Mallow::PoolSystem>());
  systems.push_back(std::make_unique<GameRuleSystem>());
  systems.push_back(std::make_unique<SpawnCharacterSystem>());
  systems.push_back(std::make_unique<DamageSystem>());
  systems.push_back(std::make_unique<CharacterSystem>());
  systems.push_back(std::make_unique<CharacterMovementSystem>());
  systems.push_back(std::make_unique<SpawnCharacterEffectSystem>());
  // The master takes over the systems, and `systems` is not used again. It gets the stat by
  // address, so changes made to the stat later, such as the phase below, reach it.
  Mallow::MasterSystem master(&stat, std::move(systems));
  master.gameEvent()->onStartEnding();
  // Set by hand, so the updates start in the attack phase without playing through what comes
  // before it.
  stat.currentPhase = Mallow::GamePhase::Attack;
  // Rows of 15, one metre apart and centred on x = 0; i / 15 is an integer division that gives the
  // row. Figure 37 stands at x = 0, z = 4, and 150 figures fill z = 2 to 11.
  for (int i = 0; i < perSide; ++i)
    master.gameEvent()->onSpawnCharacter(CharacterType::Mini, engine::Vec3(float(i % 15) - 7.0f, 0.0f, 2.0f + float(i / 15)), true);

  for (int i = 0; i < 10; ++i) master.OnUpdate(1.0f / 60.0f);  // warm
  const Allocations before = AllocationTally();
  long frames = 0;
  for (auto _ : state) {
    // The battle carries on from one iteration to the next and is never reset, so the result is an
    // average over a stretch of it, and a longer run reaches further into the fight.
    master.OnUpdate(1.0f / 60.0f);
    ++frames;
  }
  ReportAllocations(state, "frame", AllocationTally() - before, double(frames));
  // Counts both sides: the argument 150 gives 300.
  state.counters["figures"] = double(2 * perSide);
}
BENCHMARK(BM_AttackPhaseFrame)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
