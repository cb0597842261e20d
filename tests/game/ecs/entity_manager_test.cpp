// The entity store: filing through the bus, record reuse, membership, the walk rules while
// entities are filed and unfiled mid-walk, and the spatial queries.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/services/life_time_component.hpp"

using namespace Mallow;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The registry is filled before the store below is built.
struct Registry {
  Registry() { ECSDefinition::Init(); }
};

// Entities are built detached and become known to the store only when Spawn raises the bus event.
// Tests then look at the store through its walks, its counts and the chunk behind items().
class StoreTest : public ::testing::Test {
 protected:

  // A detached figure carrying the components Cs, at `position`.
  template <class... Cs>
  Entity* Make(Vec3 position = Vec3(0.0f)) {
    // The fixture keeps the scene object in objects, so the returned Entity pointer stays usable
    // until the test ends, even after Remove, which only announces the removal.
    auto object = std::make_unique<SceneObject>("e" + std::to_string(objects.size()));
    object->transform().SetPosition(position);
    // The components have to be added before ToEntity, because that call reads the list once and
    // ignores later additions.
    auto* ec = object->AddBehaviour<EntityComponent>();
    (ec->Add<Cs>(), ...);
    objects.push_back(std::move(object));
    return ec->ToEntity();
  }
  Entity* Item(Vec3 position = Vec3(0.0f)) { return Make<FallItemComponent>(position); }

  void Spawn(Entity* e) { bus.onSpawnedEntity(e); }
  void Remove(Entity* e) { bus.onRemovedEntity(e); }

  // Index 2 depends on the order in which the groups are registered. The value means something
  // only once the entity has been filed.
  static int Slot(const Entity* e) { return e->groupIds[2]; }  // FallItemComponentGroup's slot
  ComponentChunk& items() { return store.chunk(ECSDefinition::GetComponentGroupIDSlot<FallItemComponentGroup>()); }

  // Lists the filed entities in record order, which differs from spawn order as soon as a freed
  // record is reused.
  std::vector<Entity*> Walk() {
    std::vector<Entity*> seen;
    store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup& g) { seen.push_back(g.entity); });
    return seen;
  }

  // Members are built from top to bottom and destroyed in reverse. The registry has to be filled
  // before the store is built, and the bus must exist before the store that takes it. The objects
  // go first at the end, while the store and the bus still exist.
  Registry registry;
  engine::Runtime runtime;
  GameEvent bus;
  EntityManager store{bus};
  std::vector<std::unique_ptr<SceneObject>> objects;
};

}  // namespace

TEST_F(StoreTest, StoreHearsOfEntitiesBeforeLaterSubscribers) {
  // -1 can never be a count, so a listener that did not run fails the checks too.
  int filedWhenSpawnSeen = -1, filedWhenRemovalSeen = -1;
  // The store was attached to the bus when the fixture was built, ahead of this listener. The
  // count therefore already includes the new entity, which lets game code that reacts to a spawn
  // query the store.
  bus.onSpawnedEntity += [&](Entity*) { filedWhenSpawnSeen = store.GetEntityNumbers<FallItemComponentGroup>(); };
  bus.onRemovedEntity += [&](Entity*) { filedWhenRemovalSeen = store.GetEntityNumbers<FallItemComponentGroup>(); };
  Entity* a = Item();
  Spawn(a);
  EXPECT_EQ(filedWhenSpawnSeen, 1);
  Remove(a);
  EXPECT_EQ(filedWhenRemovalSeen, 0);
}

TEST_F(StoreTest, FilingReusesTheMostRecentlyFreedRecord) {
  Entity *a = Item(), *b = Item(), *c = Item();
  Spawn(a), Spawn(b), Spawn(c);
  EXPECT_EQ(Slot(a), 0);
  EXPECT_EQ(Slot(b), 1);
  EXPECT_EQ(Slot(c), 2);

  Remove(a);
  EXPECT_EQ(store.GetEntityNumbers<FallItemComponentGroup>(), 2);
  EXPECT_EQ(items().recordCount(), 3) << "records are never deleted";
  Remove(c);
  // The free indices work as a stack: removing a pushes 0 and removing c pushes 2. The next filing
  // takes from the back, so d gets 2, e gets 0, and f finds the stack empty and is appended as 3.
  EXPECT_EQ(items().bannedIndex(), (std::vector<int>{0, 2}));

  Entity *d = Item(), *e = Item(), *f = Item();
  Spawn(d);
  EXPECT_EQ(Slot(d), 2) << "last freed, first reused";
  Spawn(e);
  EXPECT_EQ(Slot(e), 0);
  Spawn(f);
  EXPECT_EQ(Slot(f), 3) << "no free record left: a new one";
  EXPECT_EQ(items().recordCount(), 4);
  EXPECT_EQ(items().record(2).entity, d);
  EXPECT_EQ(items().record(0).entity, e);
  // The walk goes by index, so e in record 0 comes before b even though it was spawned after it.
  EXPECT_EQ(Walk(), (std::vector<Entity*>{e, b, d, f}));
}

// Both fall item groups file an entity by its FallItemComponent. The movement component is only a
// further slot, so movementOnly enters neither group and itemOnly enters both.
TEST_F(StoreTest, MembershipFollowsTheFirstComponentTypeOfAGroup) {
  Entity* itemOnly = Make<FallItemComponent>();
  Entity* movementOnly = Make<FallItemMovementComponent>();
  Entity* both = Make<FallItemComponent, FallItemMovementComponent>();
  Entity* walker = Make<CharacterMovementComponent>();
  for (Entity* e : {itemOnly, movementOnly, both, walker}) Spawn(e);

  EXPECT_EQ(store.GetEntityNumbers<FallItemComponentGroup>(), 2);
  std::vector<std::pair<Entity*, FallItemMovementComponent*>> filed;
  store.Foreach<FallItemMovementComponentGroup>(
      [&](FallItemMovementComponentGroup& g) { filed.emplace_back(g.entity, g.data2); });
  ASSERT_EQ(filed.size(), 2u);
  EXPECT_EQ(filed[0].first, itemOnly);
  EXPECT_EQ(filed[0].second, nullptr) << "a convenience slot without its component stays empty";
  EXPECT_EQ(filed[1].first, both);
  EXPECT_EQ(filed[1].second, both->GetComponent<FallItemMovementComponent>());

  EXPECT_EQ(store.GetEntityNumbers<CharacterMovementComponentGroup>(), 1);
  EXPECT_EQ(store.GetEntityNumbers<CharacterComponentGroup>(), 0);

  // Removing an entity leaves chunks it never belonged to alone.
  Remove(movementOnly);
  EXPECT_EQ(store.GetEntityNumbers<FallItemComponentGroup>(), 2);
  // If removing a non-member freed an index, the next filing would take over a record that is
  // still in use.
  EXPECT_TRUE(items().bannedIndex().empty());
}

TEST_F(StoreTest, RemovalTestsTheBitsTheEntityHasAtThatMoment) {
  // Lost its component after filing: it stays filed there, the record keeps the reference.
  Entity* a = Make<FallItemComponent, CharacterComponent>();
  Spawn(a);
  FallItemComponent* item = a->GetComponent<FallItemComponent>();
  // Clears the component's bit on the entity while the filed record goes on pointing at the
  // component.
  a->RemoveComponent(item);
  Remove(a);
  EXPECT_EQ(store.GetEntityNumbers<FallItemComponentGroup>(), 1);
  // The character bit was still set on removal, so this group did let go of its record.
  EXPECT_EQ(store.GetEntityNumbers<CharacterComponentGroup>(), 0);
  std::vector<FallItemComponent*> held;
  store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup& g) { held.push_back(g.data1); });
  EXPECT_EQ(held, (std::vector<FallItemComponent*>{item}));

  // Gained one after filing: its removal must not unfile the record of whoever holds the
  // index its never-written entry points at.
  Entity* b = Make<CharacterComponent>();
  Entity* c = Make<FallItemComponent>();
  Spawn(b);
  Spawn(c);
  // b took over record 0, which a's removal had freed. c was never filed among the characters, so
  // a removal that trusted c's unwritten entry could hit b's record.
  ASSERT_EQ(b->groupIds[0], 0);
  CharacterComponent gained;
  // c now has the character bit without ever having been filed under it, so the bit alone cannot
  // prove that it owns a record.
  c->AddComponent(&gained);
  Remove(c);
  EXPECT_EQ(store.GetEntityNumbers<CharacterComponentGroup>(), 1);
  EXPECT_EQ(store.GetFirst<CharacterComponentGroup>(), b);
}

TEST_F(StoreTest, RepeatedAnnouncementsNeverShareOrDuplicateARecord) {
  Entity *a = Item(), *b = Item();
  Spawn(a);
  Spawn(b);
  Remove(a);
  Remove(a);  // a second removal of one filing
  // Were index 0 listed twice, c and d would both be given record 0 and one would overwrite the
  // other. Listed once, it goes to c, and d is appended as record 2.
  EXPECT_EQ(items().bannedIndex(), (std::vector<int>{0}));
  Entity *c = Item(), *d = Item();
  Spawn(c);
  Spawn(d);
  EXPECT_NE(Slot(c), Slot(d));
  EXPECT_EQ(Walk(), (std::vector<Entity*>{c, b, d}));

  // A second announcement without a removal refills the entity's record instead of adding one.
  Entity* timed = Make<LifeTimeComponent>();
  Spawn(timed);
  // A non-zero count makes the refill visible, because filing in this group sets the count back to
  // 0.
  timed->GetComponent<LifeTimeComponent>()->timeCount = 1.0f;
  Spawn(timed);
  EXPECT_EQ(store.GetEntityNumbers<LifeTimeGroup>(), 1);
  EXPECT_EQ(timed->GetComponent<LifeTimeComponent>()->timeCount, 0.0f);
  // One removal is enough after two announcements, since both used the same record.
  Remove(timed);
  EXPECT_EQ(store.GetEntityNumbers<LifeTimeGroup>(), 0);
}

TEST_F(StoreTest, AWalkSeesFilingAndUnfilingByItsOwnRules) {
  Entity *a = Item(), *b = Item(), *c = Item();
  Spawn(a), Spawn(b), Spawn(c);
  Entity *d = Item(), *e = Item(), *f = Item();
  std::vector<Entity*> seen;
  store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup& g) {
    seen.push_back(g.entity);
    // All changes happen during the first visit, while the walk stands at index 0 with records 1
    // and 2 still ahead.
    if (g.entity != a) return;
    Remove(a);  // its own record, already visited
    // The order of the two removals matters. Freeing index 2 last makes d take it, ahead of the
    // walk; in the opposite order d would land in record 0, behind it.
    Remove(c);  // ahead: skipped
    Spawn(d);   // reuses c's record (index 2, ahead): visited
    Spawn(e);   // reuses a's record (index 0, behind): not visited
    Spawn(f);   // appended: not visited
  });
  EXPECT_EQ(seen, (std::vector<Entity*>{a, b, d}));
  // A new walk takes a fresh count of 4 and so reaches e and f, which the first one left out.
  EXPECT_EQ(Walk(), (std::vector<Entity*>{e, b, d, f}));
}

TEST_F(StoreTest, RecordsStayPutWhileAWalkFilesManyEntities) {
  Entity* first = Item();
  Spawn(first);
  std::vector<Entity*> more;
  for (int i = 0; i < 300; ++i) more.push_back(Item());  // beyond one segment of records
  int visits = 0;
  store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup& g) {
    ++visits;
    // The reference g is used again after 300 records have been added. If growth moved the
    // records, g would dangle in the middle of the callback.
    for (Entity* m : more) Spawn(m);
    EXPECT_EQ(g.entity, first) << "the record in hand did not move";
    EXPECT_EQ(g.data1, first->GetComponent<FallItemComponent>());
  });
  // The number of records to visit is fixed when the walk begins, so the 300 appended ones are not
  // reached.
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(store.GetEntityNumbers<FallItemComponentGroup>(), 301);
  EXPECT_EQ(Walk().size(), 301u);
}

// A chunk long enough for its walks to fetch ahead keeps the same rules.
TEST_F(StoreTest, ALongWalkKeepsTheWalkRules) {
  // Derived from the constant so that the chunk stays above the look-ahead limit if that limit
  // changes.
  const int n = static_cast<int>(ComponentChunk::kLookAheadFrom) + 100;
  std::vector<Entity*> filed;
  for (int i = 0; i < n; ++i) filed.push_back(Item());
  for (Entity* e : filed) Spawn(e);
  Entity *intoLast = Item(), *intoSecond = Item(), *appended = Item();
  const std::size_t last = static_cast<std::size_t>(n - 1);
  std::vector<Entity*> seen;
  store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup& g) {
    seen.push_back(g.entity);
    // Entity and component must come from the same filing. A walk that kept values fetched before
    // a record was refilled would pair the new entity with the old component.
    EXPECT_EQ(g.data1, g.entity->GetComponent<FallItemComponent>());
    // The free stack becomes 1, last. intoLast pops last, intoSecond pops 1, and appended finds
    // nothing free and gets index n.
    if (g.entity == filed[0]) {
      Remove(filed[1]);     // ahead: skipped
      Remove(filed[last]);  // ahead: skipped
      Spawn(intoLast);      // the last freed record, ahead: visited
      Spawn(intoSecond);    // record 1, ahead: visited
      Spawn(appended);      // beyond the count taken at the start: not visited
    }
    // Changes the record directly after the current one, the closest a refill can be to the walk
    // and still have to be seen.
    if (g.entity == filed[2]) Remove(filed[3]), Spawn(filed[1]);  // takes record 3 back: visited
  });
  std::vector<Entity*> expected(filed.begin(), filed.end());
  expected[1] = intoSecond;
  expected[3] = filed[1];
  expected[last] = intoLast;
  EXPECT_EQ(seen, expected);
  // n entities, less 2 removed and plus 3 spawned at the first record, then one out and one in at
  // the third: n + 1.
  EXPECT_EQ(store.GetEntityNumbers<FallItemComponentGroup>(), n + 1);
}

TEST_F(StoreTest, WalksPassTheirExtraArgumentThrough) {
  Spawn(Item());
  Spawn(Item());
  float dtSum = 0.0f;
  // The value after the callback is handed to every call, so two records add up to 0.25 * 2 = 0.5.
  store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup&, float dt) { dtSum += dt; }, 0.25f);
  EXPECT_FLOAT_EQ(dtSum, 0.5f);
  int flagged = 0;
  store.Foreach<FallItemComponentGroup>([&](FallItemComponentGroup& g, bool flag) {
    g.data1->isFalling = flag;
    ++flagged;
  }, true);
  EXPECT_EQ(flagged, 2);
  // The callback returns 1 for both records, which the walk above marked as falling.
  EXPECT_EQ(store.Check<FallItemComponentGroup>([](FallItemComponentGroup& g) { return g.data1->isFalling ? 1 : 0; }),
            2);
}

TEST_F(StoreTest, ClosestEntityPrefersTheLowerIndexAndSkipsInactiveRecords) {
  // An empty chunk yields nullptr from both queries, so callers have to be ready for it.
  EXPECT_EQ(store.GetClosestEntityToPoint<FallItemComponentGroup>(Vec3(0.0f)), nullptr);
  EXPECT_EQ(store.GetFirst<FallItemComponentGroup>(), nullptr);
  Entity* east = Item(Vec3(1, 0, 0));
  Entity* west = Item(Vec3(-1, 0, 0));
  Entity* far = Item(Vec3(0, 0, 3));
  Spawn(east), Spawn(west), Spawn(far);
  // East and west are both at distance 1. A later record replaces the best one only when it is
  // strictly closer, so the lower index wins.
  EXPECT_EQ(store.GetClosestEntityToPoint<FallItemComponentGroup>(Vec3(0.0f)), east);
  // From (0, 0, 2) far is 1 away, and the other two are sqrt(5), about 2.24.
  EXPECT_EQ(store.GetClosestEntityToPoint<FallItemComponentGroup>(Vec3(0, 0, 2)), far);
  EXPECT_EQ(store.GetFirst<FallItemComponentGroup>(), east);
  // Record 0 still exists after this but is inactive, so the queries have to pass over it and
  // answer with west.
  Remove(east);
  EXPECT_EQ(store.GetClosestEntityToPoint<FallItemComponentGroup>(Vec3(0.0f)), west);
  EXPECT_EQ(store.GetFirst<FallItemComponentGroup>(), west);

  far->GetComponent<FallItemComponent>()->isFalling = true;
  // The flag given to the query arrives as the second argument, so one predicate serves both
  // searches.
  auto falling = [](FallItemComponentGroup& g, bool flag) { return g.data1->isFalling == flag; };
  EXPECT_EQ(store.GetClosestEntityToPointAndFlag<FallItemComponentGroup>(falling, Vec3(0.0f), true), far);
  EXPECT_EQ(store.GetClosestEntityToPointAndFlag<FallItemComponentGroup>(falling, Vec3(0.0f), false), west);
}

TEST_F(StoreTest, EntitiesCloseToPointIncludeTheBound) {
  Entity* east = Item(Vec3(1, 0, 0));
  Entity* west = Item(Vec3(-1, 0, 0));
  Entity* far = Item(Vec3(0, 2, 2));
  Spawn(east), Spawn(west), Spawn(far);
  struct Case {
    Vec3 at;
    float distance;
    std::vector<Entity*> expected;
  };
  // The bound is inclusive: distance 1 finds both neighbours, and distance 0 finds the entity
  // standing on the point. far is sqrt(8), about 2.83, away and comes in only at 3. Results follow
  // record order.
  for (const Case& c : {Case{Vec3(0.0f), 1.0f, {east, west}}, Case{Vec3(0.0f), 0.5f, {}},
                        Case{Vec3(1, 0, 0), 0.0f, {east}}, Case{Vec3(0.0f), 3.0f, {east, west, far}}}) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(store.GetEntitiesCloseToPoint<FallItemComponentGroup>(c.at, c.distance), c.expected);
  }
}

TEST_F(StoreTest, AChunkRefusesAWalkTypedWithAnotherGroup) {
  Spawn(Item());
  // The chunk checks the group type before walking, since its records would otherwise be read as a
  // type they are not.
  EXPECT_THROW(items().Iterate<CharacterComponentGroup>([](CharacterComponentGroup&) {}), std::logic_error);
  int n = 0;
  items().Iterate<FallItemComponentGroup>([&](FallItemComponentGroup&) { ++n; });
  EXPECT_EQ(n, 1);
}

TEST_F(StoreTest, OnDestroyEmptiesEveryChunk) {
  // Three components put the entity into several groups, so more than one chunk has something to
  // empty.
  Spawn(Make<FallItemComponent, CharacterComponent, LifeTimeComponent>());
  store.OnDestroy();
  for (int slot = 0; slot < store.groupNumbers(); ++slot) {
    // Unlike a removal, which keeps the record for reuse, destruction drops the records
    // themselves.
    EXPECT_EQ(store.chunk(slot).recordCount(), 0);
    EXPECT_EQ(store.chunk(slot).GetEntityNumbers(), 0);
  }
}
