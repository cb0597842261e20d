// The game's system list.
#include "game/main/game_systems.hpp"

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
#include "game/services/haptics_system.hpp"
#include "game/services/life_time_system.hpp"
#include "game/services/pool_system.hpp"
#include "game/services/touch_system.hpp"

namespace Mallow {

namespace {
// Builds the stage's schedule by making each system on the heap and handing its ownership to one
// vector, in call order. The helper also returns the system under its concrete type, which the
// vector's base pointers no longer show. Such a pointer owns nothing and is valid only while the
// list keeps its system.
template <class T>
T* Append(GameSystems& s) {
  auto system = std::make_unique<T>();
  T* raw = system.get();
  s.list.push_back(std::move(system));
  return raw;
}
}  // namespace

GameSystems CreateGameSystems() {
  GameSystems s;
  s.list.reserve(15);
  Append<TouchSystem>(s);
  Append<HapticsSystem>(s);
  Append<PoolSystem>(s);
  // The order of these calls is the schedule itself, so moving a line changes when that system
  // updates and hears events.
  s.fallItemSystem = Append<FallItemSystem>(s);
  s.fallItemMovementSystem = Append<FallItemMovementSystem>(s);
  Append<UpgradeSystem>(s);
  Append<HoleControlSystem>(s);
  Append<GameRuleSystem>(s);
  Append<CameraMovementSystem>(s);
  Append<SpawnCharacterSystem>(s);
  Append<DamageSystem>(s);
  Append<CharacterSystem>(s);
  Append<CharacterMovementSystem>(s);
  Append<SpawnCharacterEffectSystem>(s);
  Append<LifeTimeSystem>(s);
  // Returning the struct leaves the systems at their heap addresses, so the two raw pointers still
  // match the list.
  return s;
}

}  // namespace Mallow
