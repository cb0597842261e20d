// Entities from authored component lists, their component slots and bits, template copies of
// the lists, and the two hand-written groups' Init.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/poison.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/component_arena.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/services/life_time_component.hpp"
#include "game/services_extra/top_down_character_movement_component.hpp"

using namespace Mallow;
using engine::SceneObject;

namespace {

// Has no behaviour of its own; it gives a BehaviourRef something to point at inside a copied
// subtree.
struct Marker : engine::Behaviour<Marker> {};

// A component (never registered: a copy needs no id) that refers into and out of its subtree.
struct Linked final : Component<Linked> {
  int value = 0;
  engine::Transform* inside = nullptr;
  engine::Transform* outside = nullptr;
  BehaviourRef<Marker> marker;
  // Works on the copy, whose pointers still refer to the source. Remap swaps a pointer for its
  // counterpart when the target was cloned too and leaves it alone otherwise, so each reference a
  // component holds into its subtree has to be listed here.
  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(inside);
    map.Remap(outside);
    marker.Remap(map);
  }
};

class EntityTest : public ::testing::Test {
 protected:
  // Component bits and slots come from the registry, so it has to be filled before a test builds
  // an Entity.
  void SetUp() override { ECSDefinition::Init(); }
  engine::Runtime runtime;
};

}  // namespace

TEST_F(EntityTest, ToEntityBuildsOnceAndIgnoresLaterChanges) {
  SceneObject object("figure");
  auto* ec = object.AddBehaviour<EntityComponent>();
  auto* item = ec->Add<FallItemComponent>();
  Entity* entity = ec->ToEntity();
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->gameObject, &object);
  EXPECT_EQ(entity->transform, &object.transform());
  EXPECT_EQ(entity->GetComponent<FallItemComponent>(), item);
  EXPECT_EQ(item->owner, entity);
  EXPECT_EQ(entity->bits, ECSDefinition::GetComponentBit<FallItemComponent>());
  // Both sizes come from the registry and not from this entity, which has a single component.
  // Registering another component or group type changes these numbers.
  EXPECT_EQ(entity->components.size(), 13u);
  EXPECT_EQ(entity->groupIds.size(), 7u);

  // This extends the authored list after the entity exists. The entity stays as it was, without
  // the new component in its slot.
  ec->Add<HoleComponent>();
  EXPECT_EQ(ec->ToEntity(), entity);
  EXPECT_EQ(entity->GetComponent<HoleComponent>(), nullptr) << "the list is read only on the first call";
}

TEST_F(EntityTest, TwoComponentsOfOneTypeLeaveTheLaterInTheSlot) {
  SceneObject object("figure");
  auto* ec = object.AddBehaviour<EntityComponent>();
  auto* first = ec->Add<FallItemComponent>();
  // There is one slot per type, so the second component replaces the first there. Both still get
  // their owner set, because the whole list is attached.
  auto* second = ec->Add<FallItemComponent>();
  Entity* entity = ec->ToEntity();
  EXPECT_EQ(entity->GetComponent<FallItemComponent>(), second);
  EXPECT_EQ(first->owner, entity);
  EXPECT_EQ(second->owner, entity);
}

TEST_F(EntityTest, HasComponentsTestsEveryBit) {
  // An Entity can be used without a scene object. The components here live on the stack and are
  // attached by pointer.
  Entity entity;
  FallItemComponent item;
  HoleComponent hole;
  entity.AddComponent(&item);
  entity.AddComponent(&hole);
  // An empty requirement is met by any entity, whether given as a list or as a zero mask. The
  // explicit 64-bit zero selects the mask form.
  EXPECT_TRUE(entity.HasComponents({}));
  EXPECT_TRUE(entity.HasComponents(std::int64_t{0}));
  EXPECT_TRUE((entity.HasComponents<FallItemComponent, HoleComponent>()));
  EXPECT_TRUE(entity.HasComponents({typeid(HoleComponent)}));
  EXPECT_FALSE((entity.HasComponents<FallItemComponent, FallItemMovementComponent>()));
  // One missing type is enough to fail, even though FallItemComponent is present.
  EXPECT_FALSE(entity.HasComponents({typeid(FallItemComponent), typeid(ReceiveItemComponent)}));

  // Clears both the slot and the bit of this type only, so the other component must still be
  // found.
  entity.RemoveComponent(&hole);
  EXPECT_EQ(entity.GetComponent<HoleComponent>(), nullptr);
  EXPECT_FALSE(entity.HasComponents<HoleComponent>());
  EXPECT_TRUE(entity.HasComponents<FallItemComponent>());
}

TEST_F(EntityTest, TemplateCopyClonesEveryComponentAndRemapsIntoTheCopy) {
  SceneObject elsewhere("elsewhere");
  SceneObject prefab("prefab");
  SceneObject* root = prefab.AddChild("root");
  auto* marker = root->AddBehaviour<Marker>();
  auto* ec = prefab.AddBehaviour<EntityComponent>();
  auto* linked = ec->Add<Linked>();
  // The four values cover the cases of a copy: a plain value, a pointer into the prefab, a pointer
  // out of it, and a behaviour reference into it.
  linked->value = 7;
  linked->inside = &root->transform();
  linked->outside = &elsewhere.transform();
  linked->marker = marker;
  auto* movement = ec->Add<FallItemMovementComponent>();
  movement->rootTransform = &root->transform();

  std::unique_ptr<SceneObject> copy = SceneObject::Clone(prefab);
  auto* copyEc = copy->GetBehaviour<EntityComponent>();
  ASSERT_NE(copyEc, nullptr);
  // The copied list keeps the authored order, which is why Linked is expected at index 0 and the
  // movement component at index 1 below.
  ASSERT_EQ(copyEc->components.size(), 2u);
  EXPECT_EQ(copyEc->owner, nullptr) << "a copy starts without an entity";

  auto* copyLinked = dynamic_cast<Linked*>(copyEc->components[0].get());
  auto* copyMovement = dynamic_cast<FallItemMovementComponent*>(copyEc->components[1].get());
  ASSERT_NE(copyLinked, nullptr);
  ASSERT_NE(copyMovement, nullptr);
  // A separate object is required. If the copy shared the component, remapping its pointers would
  // also redirect the prefab's.
  EXPECT_NE(copyLinked, linked);
  EXPECT_EQ(copyLinked->value, 7);
  EXPECT_EQ(copyLinked->inside, &copy->Find("root")->transform());
  EXPECT_EQ(copyLinked->outside, &elsewhere.transform()) << "a reference outside the subtree stays";
  EXPECT_EQ(copyLinked->marker.get(), copy->Find("root")->GetBehaviour<Marker>());
  // A component of the game gets the same treatment as the one written for this test.
  EXPECT_EQ(copyMovement->rootTransform, &copy->Find("root")->transform());

}

TEST_F(EntityTest, ACopyOfATemplateThatIsAnEntityBecomesAnEntityOfItsOwn) {
  SceneObject prefab("prefab");
  auto* ec = prefab.AddBehaviour<EntityComponent>();
  auto* item = ec->Add<FallItemComponent>();
  item->point = 5;
  // The template becomes an entity before it is cloned, so its owner pointers are set and the copy
  // must not take them over.
  Entity* original = ec->ToEntity();

  std::unique_ptr<SceneObject> copy = SceneObject::Clone(prefab);
  auto* copyEc = copy->GetBehaviour<EntityComponent>();
  EXPECT_EQ(copyEc->owner, nullptr);
  EXPECT_EQ(copyEc->components[0]->owner, nullptr);
  // The first ToEntity on the copy builds a new Entity from the cloned list, with slots and owners
  // that lead to the clones.
  Entity* own = copyEc->ToEntity();
  EXPECT_NE(own, original);
  EXPECT_EQ(own->gameObject, copy.get());
  FallItemComponent* copyItem = own->GetComponent<FallItemComponent>();
  ASSERT_NE(copyItem, nullptr);
  EXPECT_NE(copyItem, item);
  EXPECT_EQ(copyItem->point, 5);
  EXPECT_EQ(copyItem->owner, own);
  // Building the second entity must leave the first one's slot and owner untouched.
  EXPECT_EQ(original->GetComponent<FallItemComponent>(), item);
  EXPECT_EQ(item->owner, original);
}

TEST_F(EntityTest, LifeTimeGroupRestartsTheCountAtEveryFiling) {
  Entity entity;
  LifeTimeComponent life;
  // A leftover from an earlier life. Without the reset in Init, a reused entity would start with
  // 2.5 already counted.
  life.timeCount = 2.5f;
  entity.AddComponent(&life);
  LifeTimeGroup group;
  // 1024 is 1 << 10, so the group asks for the single component bit 10.
  EXPECT_EQ(group.GetTargetBits(), 1024);
  group.Init(entity);
  EXPECT_EQ(group.lifeTimeComponent, &life);
  EXPECT_EQ(life.timeCount, 0.0f);
}

TEST_F(EntityTest, TopDownGroupBuildsASymmetricFan) {
  struct Case {
    int rays;
    float angle;
    std::vector<float> degrees;
  };
  // Ray i points at (i - (n - 1) / 2) * angle. Three rays at 10 degrees give -10, 0 and 10; two
  // give -5 and 5, with none straight ahead; zero rays give an empty list.
  for (const Case& c : {Case{1, 10.0f, {0.0f}}, Case{3, 10.0f, {-10.0f, 0.0f, 10.0f}}, Case{2, 10.0f, {-5.0f, 5.0f}},
                        Case{0, 10.0f, {}}}) {
    SCOPED_TRACE(c.rays);
    SceneObject object("walker");
    Entity entity;
    // Set by hand, since no EntityComponent builds this entity and the group takes its transform
    // from it.
    entity.transform = &object.transform();
    TopDownCharacterMovementComponent move;
    move.castRayNumbers = c.rays;
    move.castAngle = c.angle;
    entity.AddComponent(&move);
    TopDownCharacterGroup group;
    group.Init(entity);
    EXPECT_EQ(group.characterMovement, &move);
    EXPECT_EQ(group.transform, &object.transform());
    ASSERT_EQ(move.castRotations.size(), c.degrees.size());
    for (std::size_t i = 0; i < c.degrees.size(); ++i) {
      // Rotating +z by the entry gives the heading turned by its angle about y.
      const engine::Vec3 d = move.castRotations[i] * engine::Vec3(0, 0, 1);
      // For -10 degrees the direction is about x = -0.174 and z = 0.985, so a negative angle turns
      // towards -x.
      const float r = c.degrees[i] * engine::kDeg2Rad;
      EXPECT_NEAR(d.x, std::sin(r), 1e-5f);
      EXPECT_NEAR(d.z, std::cos(r), 1e-5f);
    }
  }
}

// Components come from one arena in the order they are made, so an entity's components lie side
// by side (a walk reads an entity from one or two neighbouring lines), and a freed slot goes to
// the next component of the same size.
TEST_F(EntityTest, AnEntitysComponentsLieSideBySideAndFreedSlotsGoToTheSameSize) {
  // Slots freed by earlier tests would be reused first: take them.
  std::vector<std::unique_ptr<IComponent>> taken;
  while (ComponentArena::available(sizeof(FallItemComponent)) > 0) taken.push_back(std::make_unique<FallItemComponent>());
  // Holding these components in taken keeps their slots occupied. With no free slots left for
  // either size, the next two components have to come from fresh, adjacent memory.
  while (ComponentArena::available(sizeof(FallItemMovementComponent)) > 0)
    taken.push_back(std::make_unique<FallItemMovementComponent>());
  SceneObject object("figure");
  auto* ec = object.AddBehaviour<EntityComponent>();
  auto* item = ec->Add<FallItemComponent>();
  auto* movement = ec->Add<FallItemMovementComponent>();
  // The distance is the item's size rounded up to a whole number of grains. As an illustration, 40
  // bytes with a grain of 16 would give (40 + 15) / 16 * 16 = 48.
  EXPECT_EQ(reinterpret_cast<const char*>(movement),
            reinterpret_cast<const char*>(item) + ((sizeof(FallItemComponent) + ComponentArena::kGrain - 1) /
                                                    ComponentArena::kGrain * ComponentArena::kGrain));

  auto* spare = new FallItemComponent();
  // Only the address is kept for the comparison; the object behind it is gone after the delete.
  const void* slot = spare;
  delete spare;
  // Exactly 1, because the loops above left no other free slot of this size.
  EXPECT_EQ(ComponentArena::available(sizeof(FallItemComponent)), 1u);
  auto* again = new FallItemComponent();
  EXPECT_EQ(static_cast<const void*>(again), slot);
  EXPECT_EQ(ComponentArena::available(sizeof(FallItemComponent)), 0u);
  delete again;
}

// A deleted component's pool slot is off limits to AddressSanitizer until a new component takes
// it, so a pointer kept to a deleted component is reported when used.
TEST_F(EntityTest, ADeletedComponentsSlotIsPoisonedUntilReused) {
  // Other builds do not mark the memory, so the checks below would have nothing to observe.
  if (!engine::kPoolsPoisoned) GTEST_SKIP() << "needs an AddressSanitizer build";
  auto* first = new Linked();
  first->value = 7;
  EXPECT_FALSE(engine::IsPoolPoisoned(&first->value));
  const void* slot = first;
  delete first;
  // Only an address inside the slot is passed on and nothing is read through it, since a read
  // would itself be reported.
  EXPECT_TRUE(engine::IsPoolPoisoned(static_cast<const char*>(slot) + sizeof(void*) * 2));
  auto* second = new Linked();  // the slot freed last is handed out first
  // The remaining checks say something about reuse only if the same slot came back, so the test
  // stops here otherwise.
  ASSERT_EQ(static_cast<const void*>(second), slot);
  EXPECT_FALSE(engine::IsPoolPoisoned(&second->value));
  // The earlier component left 7 in this memory; 0 shows that the new one was initialised afresh.
  EXPECT_EQ(second->value, 0);
  delete second;
}
