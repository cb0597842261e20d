// The figures on the ground: wires their triggers at game start, reports a figure that touches
// the hole and one that reaches the receiver under the ground, and clears the field when the
// collect phase ends (the figures' objects hidden over the following frames, see GameFunction).
#pragma once

#include "game/frame/game_system.hpp"

namespace engine {
class Collider;
}
namespace Mallow {
class Entity;
}
class FallItemComponentGroup;

class FallItemSystem : public Mallow::AGameSystem {
 public:
  void SetupEvents() override;

  void OnGameStarted();
  void InitFallItem(FallItemComponentGroup& group);
  void OnTriggerEntityEnter(Mallow::Entity* entity, engine::Collider* collider);
  void OnTransferPhase();
  void RemoveAllFallItem(FallItemComponentGroup& group);

 private:
  bool fieldCleared_ = false;  // OnTransferPhase ran: no contact counts any more
};
