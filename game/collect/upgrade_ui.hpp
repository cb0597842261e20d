// The upgrade panel: its offers and the start button; shows a random choice of offers.
#pragma once

#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "engine/ui/button.hpp"
#include "game/collect/upgrade_button.hpp"

class UpgradeUI : public engine::Behaviour<UpgradeUI> {
 public:
  std::vector<UpgradeButton*> upgradeButtons;
  engine::Button* startButton = nullptr;

  // Initialises every offer in list order and hides it.
  void OnInit();
  // Shows the panel and `upgradeNum` offers picked at random without repetition (all of them
  // when there are no more than that); the others stay hidden.
  void OnOpen(int upgradeNum);
  // Hides the panel.
  void OnClose();
  // Updates every offer's affordability for `currentCoin`, in list order.
  void OnSetGraphic(float currentCoin);

  void OnCloned(const engine::CloneMap& map) override;
};
