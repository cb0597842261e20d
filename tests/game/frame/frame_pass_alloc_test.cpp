// The scheduler's per-frame pass allocates nothing in steady state: systems that walk groups,
// raise events and unfile and refile an entity every frame. This program links the
// allocation counter, which counts operator new and the malloc family.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/master_system.hpp"
#include "game/services/life_time_component.hpp"
#include "tests/support/alloc_counter.hpp"

using sinkhole::test::AllocationCount;
using namespace Mallow;

namespace {

// Moves every fall item by its movement data, like the collect phase's per-frame walk.
class ItemWalker : public AGameSystem, public IUpdateSystem {
 public:
  void OnUpdate(float dt) override {
    entityManager->Foreach<FallItemMovementComponentGroup>(
        [](FallItemMovementComponentGroup& g, float d) { g.data1->point += static_cast<int>(d * 60.0f); }, dt);
    gameEvent->onGetPoint(1);
  }
};

// Counts lifetimes, and unfiles then refiles the first timed entity every frame.
class Churn : public AGameSystem, public IUpdateSystem {
 public:
  void SetupEvents() override {
    gameEvent->onGetPoint += [this](int p) { points += p; };
  }
  void OnUpdate(float dt) override {
    Entity* first = nullptr;
    entityManager->Foreach<LifeTimeGroup>(
        [&](LifeTimeGroup& g, float d) {
          g.lifeTimeComponent->timeCount += d;
          if (!first) first = g.entity;
        },
        dt);
    if (first) {
      gameEvent->onRemovedEntity(first);
      gameEvent->onSpawnedEntity(first);
    }
  }
  int points = 0;
};

}  // namespace

TEST(FramePassAllocTest, SteadyStatePassAllocatesNothing) {
  ECSDefinition::Init();
  engine::Runtime runtime;
  std::vector<std::unique_ptr<engine::SceneObject>> objects;
  GameStat stat;
  std::vector<std::unique_ptr<AGameSystem>> systems;
  systems.push_back(std::make_unique<ItemWalker>());
  auto churn = std::make_unique<Churn>();
  Churn* churnRaw = churn.get();
  systems.push_back(std::move(churn));
  MasterSystem master(&stat, std::move(systems));

  for (int i = 0; i < 200; ++i) {
    auto object = std::make_unique<engine::SceneObject>("figure");
    auto* ec = object->AddBehaviour<EntityComponent>();
    ec->Add<FallItemComponent>();
    ec->Add<FallItemMovementComponent>();
    if (i % 4 == 0) ec->Add<LifeTimeComponent>();
    master.gameEvent()->onSpawnedEntity(ec->ToEntity());
    objects.push_back(std::move(object));
  }
  for (int frame = 0; frame < 3; ++frame) master.OnUpdate(1 / 60.f);  // warm-up

  const std::size_t before = AllocationCount();
  for (int frame = 0; frame < 600; ++frame) master.OnUpdate(1 / 60.f);
  const std::size_t during = AllocationCount() - before;

  EXPECT_EQ(during, 0u) << "heap allocations in 600 frames of the scheduler's pass";
  EXPECT_EQ(churnRaw->points, 603);
  EXPECT_EQ(master.entityManager()->GetEntityNumbers<LifeTimeGroup>(), 50);
  // The counter does count: one small allocation shows (its pointer hidden from the optimiser,
  // which may otherwise drop the pair).
  auto probe = std::make_unique<int>(1);
  int* seen = probe.get();
  asm volatile("" : "+r"(seen) : : "memory");
  EXPECT_EQ(AllocationCount() - before, 1u);
}
