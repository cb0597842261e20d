// The game's fifteen systems in schedule order: the order of the per-frame updates and the
// order in which every system hears every event (after the entity store, before GameMain).
#pragma once

#include <memory>
#include <vector>

#include "game/frame/game_system.hpp"

class FallItemSystem;
class FallItemMovementSystem;

namespace Mallow {

struct GameSystems {
  std::vector<std::unique_ptr<AGameSystem>> list;
  // The two collect-phase systems taken out of the schedule for the attack phase.
  FallItemSystem* fallItemSystem = nullptr;
  FallItemMovementSystem* fallItemMovementSystem = nullptr;
};

// Each system made with its parameterless constructor, in schedule order:
// TouchSystem, HapticsSystem, PoolSystem, FallItemSystem, FallItemMovementSystem, UpgradeSystem,
// HoleControlSystem, GameRuleSystem, CameraMovementSystem, SpawnCharacterSystem, DamageSystem,
// CharacterSystem, CharacterMovementSystem, SpawnCharacterEffectSystem, LifeTimeSystem.
GameSystems CreateGameSystems();

}  // namespace Mallow
