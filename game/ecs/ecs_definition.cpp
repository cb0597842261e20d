// The registry's tables, filled from the explicit lists of the game's types: the game's own
// types first, then the framework's, each list in its fixed order.
#include "game/ecs/ecs_definition.hpp"

#include <stdexcept>
#include <string>

#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/battle/effect_components.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/component_type_table.hpp"
#include "game/ecs/group_type_table.hpp"
#include "game/services/life_time_component.hpp"
#include "game/services_extra/spawn_sound_component.hpp"
#include "game/services_extra/top_down_character_movement_component.hpp"

namespace Mallow {

namespace {

ComponentTypeTable& ComponentTable() {
  static ComponentTypeTable table;
  return table;
}
GroupTypeTable& GroupTable() {
  static GroupTypeTable table;
  return table;
}

}  // namespace

namespace detail {
void ThrowNotRegistered(std::string_view kind, std::string_view type) {
  throw std::out_of_range("ECSDefinition: " + std::string(type) + " is not a registered " + std::string(kind) +
                          " type" + (ECSDefinition::initialized() ? "" : " (ECSDefinition::Init() has not run)"));
}
}  // namespace detail

template <class T>
void ECSDefinition::RegisterComponent() {
  detail::componentIdOf<T> = ComponentTable().Add<T>();
}

template <class G>
void ECSDefinition::RegisterGroup() {
  detail::groupSlotOf<G> = GroupTable().Add<G>();
}

void ECSDefinition::Init() {
  if (initialized_) return;
  SetupEntityIDTables();
  SetupComponentGroup();
  // Marked only once both tables are complete: a refused list leaves the registry unusable
  // rather than half filled and looking ready.
  initialized_ = true;
}

void ECSDefinition::SetupEntityIDTables() {
  ComponentTable().Clear();
  // The game's components.
  RegisterComponent<CharacterComponent>();
  RegisterComponent<CharacterMovementComponent>();
  RegisterComponent<FallItemComponent>();
  RegisterComponent<FallItemMovementComponent>();
  RegisterComponent<GetPointEffectComponent>();
  RegisterComponent<HoleComponent>();
  RegisterComponent<LevelUpEffectComponent>();
  RegisterComponent<ReceiveItemComponent>();
  RegisterComponent<SizeUpEffectComponent>();
  RegisterComponent<SpawnEffectComponent>();
  // The framework's components.
  RegisterComponent<LifeTimeComponent>();
  RegisterComponent<SpawnSoundComponent>();
  RegisterComponent<TopDownCharacterMovementComponent>();
  typeNumbers_ = ComponentTable().size();
}

void ECSDefinition::SetupComponentGroup() {
  GroupTable().Clear();
  // The game's groups.
  RegisterGroup<CharacterComponentGroup>();
  RegisterGroup<CharacterMovementComponentGroup>();
  RegisterGroup<FallItemComponentGroup>();
  RegisterGroup<FallItemMovementComponentGroup>();
  RegisterGroup<SpawnEffectComponentGroup>();
  // The framework's groups.
  RegisterGroup<LifeTimeGroup>();
  RegisterGroup<TopDownCharacterGroup>();
  groupNumbers_ = GroupTable().size();
}

int ECSDefinition::GetComponentId(std::type_index type) { return ComponentTable().Id(type); }
std::int64_t ECSDefinition::GetComponentBit(std::type_index type) { return ComponentTable().Bit(type); }
int ECSDefinition::GetComponentGroupIDSlot(std::type_index type) { return GroupTable().Slot(type); }

const ComponentTypeTable& ECSDefinition::componentTypes() { return ComponentTable(); }
const GroupTypeTable& ECSDefinition::groupTypes() { return GroupTable(); }

}  // namespace Mallow
