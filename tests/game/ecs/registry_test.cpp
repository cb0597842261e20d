// The component type registry: the game's ids, bits and slots, repeat Init, look-up errors and
// the 64-type limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/battle/effect_components.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/component_type_table.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/ecs/group_type_table.hpp"
#include "game/services/life_time_component.hpp"
#include "game/services_extra/spawn_sound_component.hpp"
#include "game/services_extra/top_down_character_movement_component.hpp"

using namespace Mallow;

namespace {

// One expected line of the component table. The bit is 1 shifted left by the id, so id 5 goes with
// bit 32.
struct ComponentRow {
  std::type_index type;
  int id;
  std::int64_t bit;
};

// Ids run from 0 without gaps, in the order in which the game's types must be registered. The bits
// are written out instead of being computed from the id, so a wrong shift in the table is not
// repeated here.
std::vector<ComponentRow> ExpectedComponents() {
  return {
      {typeid(CharacterComponent), 0, 1},         {typeid(CharacterMovementComponent), 1, 2},
      {typeid(FallItemComponent), 2, 4},          {typeid(FallItemMovementComponent), 3, 8},
      {typeid(GetPointEffectComponent), 4, 16},   {typeid(HoleComponent), 5, 32},
      {typeid(LevelUpEffectComponent), 6, 64},    {typeid(ReceiveItemComponent), 7, 128},
      {typeid(SizeUpEffectComponent), 8, 256},    {typeid(SpawnEffectComponent), 9, 512},
      {typeid(LifeTimeComponent), 10, 1024},      {typeid(SpawnSoundComponent), 11, 2048},
      {typeid(TopDownCharacterMovementComponent), 12, 4096},
  };
}

// A group's slot is also its index in groupTypes().entries(), which ExpectGameTables relies on to
// go from slot back to type.
std::vector<std::pair<std::type_index, int>> ExpectedGroups() {
  return {
      {typeid(CharacterComponentGroup), 0},        {typeid(CharacterMovementComponentGroup), 1},
      {typeid(FallItemComponentGroup), 2},         {typeid(FallItemMovementComponentGroup), 3},
      {typeid(SpawnEffectComponentGroup), 4},      {typeid(LifeTimeGroup), 5},
      {typeid(TopDownCharacterGroup), 6},
  };
}

void ExpectGameTables() {
  // The loops below visit only the rows listed here, so these two counts are what notices an extra
  // registered type. A new component or group needs both its row and a changed count.
  EXPECT_EQ(ECSDefinition::TypeNumbers(), 13);
  EXPECT_EQ(ECSDefinition::groupNumbers(), 7);
  for (const ComponentRow& row : ExpectedComponents()) {
    SCOPED_TRACE(ReadableTypeName(row.type));
    EXPECT_EQ(ECSDefinition::GetComponentId(row.type), row.id);
    EXPECT_EQ(ECSDefinition::GetComponentBit(row.type), row.bit);
  }
  for (const auto& [type, slot] : ExpectedGroups()) {
    SCOPED_TRACE(ReadableTypeName(type));
    EXPECT_EQ(ECSDefinition::GetComponentGroupIDSlot(type), slot);
    // The reverse direction: the entry stored at the expected slot must be this very type.
    EXPECT_EQ(ECSDefinition::groupTypes().entries()[static_cast<std::size_t>(slot)].type, type);
  }
}

}  // namespace

TEST(ECSDefinitionTest, GameTypesGetTheirIdsBitsAndSlotsInOrder) {
  ECSDefinition::Init();
  ExpectGameTables();
  // The typed look-ups agree with the run-time ones.
  EXPECT_EQ(ECSDefinition::GetComponentId<HoleComponent>(), 5);
  // Id 12 gives 1 << 12 = 4096, the same value as in the table row read through type_index.
  EXPECT_EQ(ECSDefinition::GetComponentBit<TopDownCharacterMovementComponent>(), 4096);
  EXPECT_EQ(ECSDefinition::GetComponentGroupIDSlot<LifeTimeGroup>(), 5);
  EXPECT_EQ(ECSDefinition::componentTypes().Name(2), "FallItemComponent");
  EXPECT_EQ(ECSDefinition::groupTypes().entries()[6].name, "Mallow::TopDownCharacterGroup");
}

TEST(ECSDefinitionTest, SecondInitChangesNothing) {
  ECSDefinition::Init();
  ECSDefinition::Init();
  ExpectGameTables();
}

// The bases have type ids of their own. Registering FallItemComponentGroup must not make the
// ComponentGroup instantiation it derives from count as registered too.
TEST(ECSDefinitionTest, OnlyConcreteTypesAreRegistered) {
  ECSDefinition::Init();
  EXPECT_FALSE(ECSDefinition::componentTypes().Contains(typeid(IComponent)));
  EXPECT_FALSE(ECSDefinition::groupTypes().Contains(typeid(ComponentGroup<>)));
  EXPECT_FALSE(ECSDefinition::groupTypes().Contains(
      typeid(ComponentGroup<FallItemComponentGroup, FallItemComponent>)));
  EXPECT_FALSE(ECSDefinition::groupTypes().Contains(
      typeid(ComponentGroup<CharacterMovementComponentGroup, CharacterMovementComponent, CharacterComponent>)));
}

TEST(ECSDefinitionTest, UnregisteredTypesFailWithTheirName) {
  // Both types are local to this test, so Init has no way of listing them and each look-up has to
  // miss.
  struct Stray final : Component<Stray> {};
  struct StrayGroup final : ComponentGroup<StrayGroup, Stray> {};
  ECSDefinition::Init();
  // Returns the text of the out_of_range error. When nothing is thrown it returns "no error",
  // which holds neither type name, so the checks below fail in that case as well. Another kind of
  // exception is not caught and fails the test by itself.
  auto message = [](auto&& lookUp) {
    try {
      lookUp();
    } catch (const std::out_of_range& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message([] { ECSDefinition::GetComponentId<Stray>(); }).find("Stray"), std::string::npos);
  EXPECT_NE(message([] { ECSDefinition::GetComponentBit(typeid(Stray)); }).find("Stray"), std::string::npos);
  // The full group name is searched for, since a message that named only the component Stray would
  // not tell which look-up failed.
  EXPECT_NE(message([] { ECSDefinition::GetComponentGroupIDSlot<StrayGroup>(); }).find("StrayGroup"),
            std::string::npos);
  EXPECT_NE(message([] { ECSDefinition::GetComponentGroupIDSlot(typeid(StrayGroup)); }).find("StrayGroup"),
            std::string::npos);
}

TEST(ComponentTypeTableTest, BitsAreSixtyFourBitMasksOfTheId) {
  struct Case {
    int id;
    std::int64_t bit;
  };
  // Ids 31 and 32 sit where a 32-bit shift would go wrong: 1 << 32 needs the wide type to give
  // 4294967296. Id 63 is the sign bit, so its mask is the smallest int64 value, a negative number.
  for (const Case& c : {Case{0, 1}, Case{12, 4096}, Case{31, 2147483648LL}, Case{32, 4294967296LL},
                        Case{63, std::numeric_limits<std::int64_t>::min()}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ComponentTypeTable::BitOf(c.id), c.bit);
    // Counted on the unsigned form because the mask of id 63 is negative; exactly one bit may be
    // set.
    EXPECT_EQ(__builtin_popcountll(static_cast<unsigned long long>(ComponentTypeTable::BitOf(c.id))), 1);
  }
}

namespace {
// Each N makes a distinct type, which gives the limit test its 65 components without writing them
// out.
template <int N>
struct Numbered final : Component<Numbered<N>> {};

// The comma fold runs from left to right, so on an empty table Numbered<k> is added as number k
// and gets id k.
template <int... N>
void AddNumbered(ComponentTypeTable& table, std::integer_sequence<int, N...>) {
  (table.Add<Numbered<N>>(), ...);
}
}  // namespace

TEST(ComponentTypeTableTest, RefusesASixtyFifthTypeInsteadOfReusingABit) {
  ComponentTypeTable table;
  AddNumbered(table, std::make_integer_sequence<int, 64>{});
  ASSERT_EQ(table.size(), 64);
  EXPECT_EQ(table.Id(typeid(Numbered<63>)), 63);
  EXPECT_EQ(table.Bit(typeid(Numbered<63>)), std::numeric_limits<std::int64_t>::min());
  try {
    // This type would need id 64, but a 64-bit mask ends at bit 63, so Add has to throw.
    table.Add<Numbered<64>>();
    FAIL() << "a 65th type was accepted";
  } catch (const std::length_error& e) {
    EXPECT_NE(std::string(e.what()).find("Numbered<64>"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("64 bits"), std::string::npos) << e.what();
  }
  // A refused Add leaves the table as it was: still 64 entries, and no trace of the rejected type.
  EXPECT_EQ(table.size(), 64);
  EXPECT_FALSE(table.Contains(typeid(Numbered<64>)));
  EXPECT_EQ(table.Bit(typeid(Numbered<0>)), 1) << "bit 0 still belongs to the first type only";
}

TEST(ComponentTypeTableTest, RefusesATypeListedTwice) {
  ComponentTypeTable table;
  table.Add<Numbered<0>>();
  // With one entry the 64-type limit cannot be the cause, so the error comes from the repeat.
  EXPECT_THROW(table.Add<Numbered<0>>(), std::logic_error);
  EXPECT_EQ(table.size(), 1);
}
