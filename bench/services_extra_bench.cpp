// The framework services the game does not install, measured where a start-up would add them:
// the top-down movement pass over 300 characters with a fan of three segments among walls, a
// spawn-sound request that the throttle drops, and the clip baker over the procedural figure.
// A counting operator new reports the heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/master_system.hpp"
#include "game/services_extra/sound_system.hpp"
#include "game/services_extra/spawn_sound_component.hpp"
#include "game/services_extra/top_down_character_movement_component.hpp"
#include "game/services_extra/topdown_character_movement_system.hpp"
#include "game/tools/animation_clip_texture_baker.hpp"
#include "game/tools/info_tex_gen.hpp"
#include "game/tools/procedural_figure.hpp"
#include "bench/alloc_report.hpp"

namespace {
using sinkhole::bench::ReportAllocations;
using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

// Set on the walls as their layer and turned into a mask bit for the characters' avoidLayerMask;
// the two uses must agree or the mask no longer selects the walls.
constexpr int kWallLayer = 8;

// Builds a scheduler that holds this one system, so a pass carries no other system's cost. The
// scheduler is handed the bare `stat` pointer, so callers declare the stat first and it is
// destroyed last.
template <class System>
std::unique_ptr<Mallow::MasterSystem> Schedule(Mallow::GameStat* stat, std::unique_ptr<System> system) {
  std::vector<std::unique_ptr<Mallow::AGameSystem>> systems;
  // Moved in with push_back because an initializer list would have to copy the unique_ptr.
  systems.push_back(std::move(system));
  return std::make_unique<Mallow::MasterSystem>(stat, std::move(systems));
}

void BM_TopdownPass300(benchmark::State& state) {
  Mallow::ECSDefinition::Init();
  engine::FrameLoop loop;
  engine::PhysicsWorld physics(loop.runtime());
  engine::Scene* scene = loop.scenes().CreateScene("Stage");
  // Walls 0 and 1 stand at x = -21 and 21 and run along z; 2 and 3 stand at z = -21 and 21 and run
  // along x. At 44 long they reach 22 each way, past the corners at 21, so the square is closed.
  for (int w = 0; w < 4; ++w) {
    engine::SceneObject* wall = scene->CreateObject("Wall");
    wall->layer = kWallLayer;
    wall->transform().SetPosition({w < 2 ? (w == 0 ? -21.0f : 21.0f) : 0.0f, 0.0f, w >= 2 ? (w == 2 ? -21.0f : 21.0f) : 0.0f});
    wall->AddBehaviour<engine::BoxCollider>()->SetSize(w < 2 ? engine::Vec3(1, 2, 44) : engine::Vec3(44, 2, 1));
  }
  Mallow::GameStat stat;
  auto master = Schedule(&stat, std::make_unique<Mallow::TopdownCharacterMovementSystem>());
  std::vector<Mallow::TopDownCharacterMovementComponent*> movers;
  for (int i = 0; i < 300; ++i) {
    engine::SceneObject* o = scene->CreateObject("Character");
    // Twenty columns 2 apart and fifteen rows 2.5 apart: figure 299 is column 19, row 14, at x =
    // 19, z = 16, still inside the walls.
    o->transform().SetPosition({-19.0f + 2.0f * static_cast<float>(i % 20), 0.0f, -19.0f + 2.5f * static_cast<float>(i / 20)});
    engine::SceneObject* graphic = o->AddChild("Graphic");
    auto* ec = o->AddBehaviour<Mallow::EntityComponent>();
    auto* c = ec->Add<Mallow::TopDownCharacterMovementComponent>();
    c->graphicRoot = &graphic->transform();
    c->speed = 3.0f;
    c->castRayNumbers = 3;
    c->avoidLayerMask = engine::LayerBit(kWallLayer);
    // Cosine and sine give an input of length 1, and the angle step of 0.37 rad spreads the
    // headings over the full circle in about 17 characters. No random numbers, so every run has
    // the same crowd.
    const float a = 0.37f * static_cast<float>(i);
    c->movementInput = {std::cos(a), 0.0f, std::sin(a)};
    // Raised last, when the component is attached and filled in, so handlers see a finished
    // character.
    master->gameEvent()->onSpawnedEntity(ec->ToEntity());
    movers.push_back(c);
  }
  // Ten untimed passes keep first-pass work out of both the time and the allocation count.
  for (int i = 0; i < 10; ++i) master->OnUpdate(1.0f / 60.0f);
  Allocations allocations;
  for (auto _ : state) {
    // The tally is read on both sides of the pass and the differences are summed, which leaves out
    // allocations made between iterations.
    const Allocations before = AllocationTally();
    master->OnUpdate(1.0f / 60.0f);
    allocations += AllocationTally() - before;
  }
  ReportAllocations(state, "frame", allocations, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TopdownPass300)->Unit(benchmark::kMicrosecond);

void BM_SpawnSoundDropped(benchmark::State& state) {
  Mallow::ECSDefinition::Init();
  engine::FrameLoop loop;
  engine::Scene* scene = loop.scenes().CreateScene("Stage");
  auto* model = scene->CreateObject("SoundFX")->AddBehaviour<engine::AudioSource>();
  Mallow::GameStat stat;
  auto master = Schedule(&stat, std::make_unique<Mallow::SoundSystem>(nullptr, nullptr, model));
  auto* ec = scene->CreateObject("Figure")->AddBehaviour<Mallow::EntityComponent>();
  ec->Add<Mallow::SpawnSoundComponent>()->spawnSound = engine::AudioClip::Click("pop");
  Mallow::Entity* entity = ec->ToEntity();
  // Set before the first request and then left alone: no frame runs in this benchmark, so the
  // timed requests come at the same moment as the accepted one.
  engine::Runtime::Current().time().timeSinceSceneLoad = 1.0f;
  master->gameEvent()->onSpawnedEntity(entity);  // the accepted first request; the rest are dropped
  Allocations allocations;
  for (auto _ : state) {
    const Allocations before = AllocationTally();
    master->gameEvent()->onSpawnedEntity(entity);
    allocations += AllocationTally() - before;
  }
  ReportAllocations(state, "request", allocations, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SpawnSoundDropped);

void BM_BakeProceduralFigure(benchmark::State& state) {
  engine::FrameLoop loop;
  engine::Scene* scene = loop.scenes().CreateScene("Bake");
  // Owned here while the baker gets only a bare pointer, so it has to live until the last bake.
  const auto infoTexGen = Mallow::MakeInfoTexGen();
  engine::SceneObject* figure = scene->Adopt(Mallow::BuildProceduralFigure());
  auto* baker = figure->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  baker->infoTexGen = infoTexGen.get();
  baker->Reset();
  for (auto _ : state) {
    // Dropping the previous bake's textures is inside the timed part.
    baker->bakedTextures.clear();
    baker->Bake();
    benchmark::DoNotOptimize(baker->bakedTextures.data());
  }
  // Frames of the first two clips from the last bake, a size to read the time against rather than
  // a sum over iterations. It needs at least two baked textures.
  state.counters["samples"] = static_cast<double>(baker->bakedTextures[0].frames + baker->bakedTextures[1].frames);
}
BENCHMARK(BM_BakeProceduralFigure)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
