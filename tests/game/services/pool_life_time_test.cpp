// PoolSystem and LifeTimeSystem: reuse of free entities per template, copies of an instance when
// all are in use, hiding on removal, and lifetimes that restart at every filing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/game_function.hpp"
#include "game/services/life_time_component.hpp"
#include "game/services/life_time_system.hpp"
#include "game/services/pool_system.hpp"
#include "tests/support/stage_fixture.hpp"

namespace {

using Mallow::Entity;
using Mallow::EntityComponent;
using Mallow::LifeTimeComponent;

// Fixture that plays the game's part around the pool. Spawn takes an entity from the pool and then
// announces it, Remove raises the removal event, and Tick runs the systems, where an expired
// lifetime raises that same event. The scene is created first because copies are placed in the
// active scene.
class PoolTest : public sinkhole::test::StageFixture {
 protected:
  PoolTest() {
    scene = loop.scenes().CreateScene("Stage");
    pool = Build<Mallow::PoolSystem, Mallow::LifeTimeSystem>();
    // Counts removals from either source, the test's own Remove or an expired lifetime.
    events().onRemovedEntity += [this](Entity*) { ++removals; };
  }

  // A template kept out of play: an entity component with a lifetime.
  const EntityComponent* Template(float lifetime) {
    auto object = std::make_unique<engine::SceneObject>("Effect");
    auto* ec = object->AddBehaviour<EntityComponent>();
    ec->Add<LifeTimeComponent>()->lifetime = lifetime;
    // Moving the unique_ptr leaves the object at its address, so ec stays valid. The pool uses
    // that pointer as its key, so templates are kept for the whole test.
    templates.push_back(std::move(object));
    return ec;
  }
  Entity* Spawn(const EntityComponent* prefab) {
    // Handing out and announcing are separate steps: the pool returns the entity, and the event
    // tells the other systems that its life has begun.
    Entity* e = master->gameFunction()->onSpawnEntityFromPool(prefab);
    events().onSpawnedEntity(e);
    return e;
  }
  void Remove(Entity* e) { events().onRemovedEntity(e); }
  void Tick(float dt) { master->OnUpdate(dt); }

  engine::Scene* scene = nullptr;
  std::vector<std::unique_ptr<engine::SceneObject>> templates;
  Mallow::PoolSystem* pool = nullptr;
  int removals = 0;
};

TEST_F(PoolTest, FirstCopiesTheTemplateThenTheFirstInstanceWhileAllAreInUse) {
  const EntityComponent* prefab = Template(100.0f);
  Entity* a = Spawn(prefab);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->gameObject, prefab->sceneObject());
  EXPECT_EQ(a->gameObject->scene(), scene) << "copies go to the root of the active scene";
  EXPECT_TRUE(a->gameObject->activeInHierarchy());
  // Position and lifetime are changed so that they differ from the template's. The next spawn,
  // made while this entity is still in use, then shows which of the two was copied.
  a->transform->SetPosition({5, 0, 0});
  a->GetComponent<LifeTimeComponent>()->lifetime = 7.0f;
  Entity* b = Spawn(prefab);
  EXPECT_NE(b, a);
  EXPECT_NE(b->GetComponent<LifeTimeComponent>(), a->GetComponent<LifeTimeComponent>()) << "an entity of its own";
  EXPECT_EQ(b->transform->position(), engine::Vec3(5, 0, 0)) << "a copy of the instance, not the template";
  EXPECT_EQ(b->GetComponent<LifeTimeComponent>()->lifetime, 7.0f);
  EXPECT_EQ(pool->pool.at(prefab), (std::vector<Entity*>{a, b}));
}

// Wakes and enables of every copy of a template, in order.
struct WakeLog : engine::Behaviour<WakeLog> {
  // Set on the template and carried over to its copies, so they all write to one list. The address
  // in each entry tells them apart.
  std::vector<std::string>* log = nullptr;
  void Awake() override { log->push_back("Awake " + std::to_string(reinterpret_cast<std::uintptr_t>(this))); }
  void OnEnable() override { log->push_back("OnEnable " + std::to_string(reinterpret_cast<std::uintptr_t>(this))); }
};

TEST_F(PoolTest, AReserveIsMadeAheadAsFreeCopiesThatWakeOnlyWhenSpawned) {
  const EntityComponent* prefab = Template(100.0f);
  std::vector<std::string> log;
  templates.back()->AddBehaviour<WakeLog>()->log = &log;
  Mallow::GameFunction& spawn = *master->gameFunction();
  spawn.Reserve(prefab, 2);
  spawn.Reserve(prefab, 3);  // the larger request holds
  EXPECT_TRUE(pool->pool[prefab].empty()) << "nothing is made by asking";
  // The return value is the number still to make, not the number made: 3 with a budget of 0, then
  // 1 after a budget of 2, then 0 once the budget exceeds what is left.
  EXPECT_EQ(spawn.MakeReservedEntities(0), 3u) << "nothing is made with no budget";
  EXPECT_EQ(spawn.MakeReservedEntities(2), 1u) << "one is still to make";
  EXPECT_EQ(spawn.MakeReservedEntities(5), 0u);
  // A copy of the list, because the fourth spawn below appends to the pool's own and would
  // otherwise appear in the reserve.
  const std::vector<Entity*> reserve = pool->pool[prefab];
  ASSERT_EQ(reserve.size(), 3u);
  for (Entity* e : reserve) {
    EXPECT_EQ(e->gameObject->scene(), scene);
    EXPECT_FALSE(e->gameObject->activeSelf());
  }
  EXPECT_TRUE(log.empty()) << "a reserved copy wakes when it is spawned, as a fresh copy does";
  EXPECT_EQ(master->entityManager()->GetEntityNumbers<Mallow::LifeTimeGroup>(), 0) << "nor is it filed";

  for (std::size_t i = 0; i < 3; ++i) {
    Entity* e = Spawn(prefab);
    EXPECT_EQ(e, reserve[i]) << "the reserve in the order it was made";
    const auto* w = e->gameObject->GetBehaviour<WakeLog>();
    const std::string id = std::to_string(reinterpret_cast<std::uintptr_t>(w));
    // Comparing the whole log proves that this copy woke exactly once, before its enable, and that
    // no other copy woke with it. Clearing it afterwards keeps that true for the next round.
    EXPECT_EQ(log, (std::vector<std::string>{"Awake " + id, "OnEnable " + id}));
    log.clear();
  }
  Entity* more = Spawn(prefab);
  EXPECT_EQ(std::find(reserve.begin(), reserve.end(), more), reserve.end()) << "past the reserve, a new copy";
  EXPECT_EQ(pool->pool[prefab].size(), 4u);
  EXPECT_EQ(spawn.MakeReservedEntities(5), 0u) << "nothing left to make";
}

TEST_F(PoolTest, ARemovedEntityIsHiddenAndHandedOutAgainAsItWas) {
  const EntityComponent* prefab = Template(100.0f);
  Entity* a = Spawn(prefab);
  Entity* b = Spawn(prefab);
  Entity* c = Spawn(prefab);
  b->transform->SetPosition({1, 2, 3});
  Remove(b);
  EXPECT_FALSE(b->gameObject->activeSelf());
  // Removal also takes the entity out of its group, so two of the three remain filed.
  EXPECT_EQ(master->entityManager()->GetEntityNumbers<Mallow::LifeTimeGroup>(), 2);
  Entity* again = Spawn(prefab);
  EXPECT_EQ(again, b) << "the free one of the three";
  EXPECT_TRUE(b->gameObject->activeSelf());
  EXPECT_EQ(b->transform->position(), engine::Vec3(1, 2, 3)) << "the caller places it";
  Remove(a);
  Remove(c);
  // The list is still a, b, c in order of creation. With b in use again and both a and c free, the
  // search from the front finds a, whatever the order of removal.
  EXPECT_EQ(Spawn(prefab), a) << "the first free entity of the list";
  EXPECT_EQ(pool->pool.at(prefab).size(), 3u);
  // Templates are pooled apart.
  const EntityComponent* other = Template(100.0f);
  // c is free at this point, yet it belongs to the first template's list and must not serve
  // another.
  EXPECT_NE(Spawn(other), c);
}

TEST_F(PoolTest, RemovingAnEntityNotFromThePoolHidesItToo) {
  engine::SceneObject* placed = scene->CreateObject("Placed");
  auto* ec = placed->AddBehaviour<EntityComponent>();
  ec->Add<LifeTimeComponent>()->lifetime = 100.0f;
  Entity* e = ec->ToEntity();
  events().onSpawnedEntity(e);
  Remove(e);
  EXPECT_FALSE(placed->activeSelf());
  // Removing an entity the pool did not make hides it without adding it to any list, so it is
  // never handed out later.
  EXPECT_TRUE(pool->pool.empty());
}

TEST_F(PoolTest, LifetimeZeroIsRemovedInTheFrameItWasSpawned) {
  Entity* e = Spawn(Template(0.0f));
  // The first tick brings the count to 1/60 s, which already reaches a lifetime of 0.
  Tick(1.0f / 60.0f);
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(e->gameObject->activeSelf());
  Tick(1.0f / 60.0f);
  EXPECT_EQ(removals, 1) << "removal unfiles: once per life";
}

TEST_F(PoolTest, AReusedEntityCountsItsLifetimeFromZero) {
  const EntityComponent* prefab = Template(3.0f);
  Entity* e = Spawn(prefab);
  Tick(1.0f);
  Tick(1.0f);
  EXPECT_EQ(removals, 0);
  // The limit is inclusive: 1 + 1 = 2 is below 3, and the third second makes exactly 3, which
  // removes the entity.
  Tick(1.0f);
  EXPECT_EQ(removals, 1) << "removed when the summed times reach the lifetime";
  ASSERT_EQ(Spawn(prefab), e);
  EXPECT_EQ(e->GetComponent<LifeTimeComponent>()->timeCount, 0.0f);
  // 2.5 s would be well past the limit if the earlier 3 s still counted. From zero it stays below,
  // and the next 0.5 s reaches exactly 3.
  Tick(2.5f);
  EXPECT_EQ(removals, 1);
  Tick(0.5f);
  EXPECT_EQ(removals, 2);
}

}  // namespace
