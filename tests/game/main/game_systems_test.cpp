// The game's system list: fifteen systems in schedule order, eight of them updated per frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/battle/character_movement_system.hpp"
#include "game/battle/character_system.hpp"
#include "game/battle/damage_system.hpp"
#include "game/battle/game_rule_system.hpp"
#include "game/battle/spawn_character_effect_system.hpp"
#include "game/battle/spawn_character_system.hpp"
#include "game/collect/camera_movement_system.hpp"
#include "game/collect/fall_item_movement_system.hpp"
#include "game/collect/fall_item_system.hpp"
#include "game/collect/hole_control_system.hpp"
#include "game/collect/upgrade_system.hpp"
#include "game/main/game_systems.hpp"
#include "game/services/haptics_system.hpp"
#include "game/services/life_time_system.hpp"
#include "game/services/pool_system.hpp"
#include "game/services/touch_system.hpp"

namespace {

// Checks the list that CreateGameSystems builds: its length, the runtime type at each index, which
// entries are updated per frame, and two direct pointers into it. Is makes a predicate that asks
// by dynamic_cast whether an object seen through its base pointer is a T. The test pairs such
// predicates with names and walks them beside the real list, collecting the names of the updatable
// entries along the way.
template <class T>
std::function<bool(Mallow::AGameSystem*)> Is() {
  return [](Mallow::AGameSystem* s) { return dynamic_cast<T*>(s) != nullptr; };
}

TEST(GameSystemsTest, FifteenInScheduleOrder) {
  // A row's position is the expected index in systems.list. Its name serves the failure messages
  // and the list of updated systems, so a moved system needs its row moved too.
  const std::vector<std::pair<std::string, std::function<bool(Mallow::AGameSystem*)>>> order = {
      {"TouchSystem", Is<Mallow::TouchSystem>()},
      {"HapticsSystem", Is<Mallow::HapticsSystem>()},
      {"PoolSystem", Is<Mallow::PoolSystem>()},
      {"FallItemSystem", Is<FallItemSystem>()},
      {"FallItemMovementSystem", Is<FallItemMovementSystem>()},
      {"UpgradeSystem", Is<UpgradeSystem>()},
      {"HoleControlSystem", Is<HoleControlSystem>()},
      {"GameRuleSystem", Is<GameRuleSystem>()},
      {"CameraMovementSystem", Is<CameraMovementSystem>()},
      {"SpawnCharacterSystem", Is<SpawnCharacterSystem>()},
      {"DamageSystem", Is<DamageSystem>()},
      {"CharacterSystem", Is<CharacterSystem>()},
      {"CharacterMovementSystem", Is<CharacterMovementSystem>()},
      {"SpawnCharacterEffectSystem", Is<SpawnCharacterEffectSystem>()},
      {"LifeTimeSystem", Is<Mallow::LifeTimeSystem>()},
  };
  Mallow::GameSystems systems = Mallow::CreateGameSystems();
  // Fatal, because the loop below indexes systems.list by the table's size and would read past the
  // end of a shorter list.
  ASSERT_EQ(systems.list.size(), order.size());
  std::vector<std::string> updated;
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_TRUE(order[i].second(systems.list[i].get())) << "index " << i << ": " << order[i].first;
    // Casts sideways from AGameSystem to the update interface, giving null for a system that lacks
    // it.
    if (dynamic_cast<Mallow::IUpdateSystem*>(systems.list[i].get())) updated.push_back(order[i].first);
  }
  EXPECT_EQ(updated, (std::vector<std::string>{"TouchSystem", "FallItemMovementSystem", "HoleControlSystem",
                                               "GameRuleSystem", "CameraMovementSystem", "CharacterMovementSystem",
                                               "SpawnCharacterEffectSystem", "LifeTimeSystem"}));
  // The shortcuts must point at the list's own objects, at indices 3 and 4, not at further
  // instances.
  EXPECT_EQ(static_cast<Mallow::AGameSystem*>(systems.fallItemSystem), systems.list[3].get());
  EXPECT_EQ(static_cast<Mallow::AGameSystem*>(systems.fallItemMovementSystem), systems.list[4].get());
}

}  // namespace
