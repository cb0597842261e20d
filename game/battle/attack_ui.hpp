// The attack panel: its buttons, one per figure kind. Hidden until the attack phase starts.
#pragma once

#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/battle/attack_button.hpp"

class AttackUI : public engine::Behaviour<AttackUI> {
 public:
  std::vector<AttackButton*> attackButtons;

  void OnCloned(const engine::CloneMap& map) override {
    for (AttackButton*& b : attackButtons) map.Remap(b);
  }
};
