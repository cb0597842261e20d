// The upgrade panel's logic: opens it at game start with the saved levels and the coins, sells
// one level per click while the coins last, and starts the collect phase on the start button.
#pragma once

#include "game/frame/game_system.hpp"

class UpgradeButton;

class UpgradeSystem : public Mallow::AGameSystem {
 public:
  void SetupEvents() override;

  void OnGameStarted();
  void OnSelectedUpgradeType(UpgradeButton* upgradeButton);
  void OnSelectedStartButton();

 private:
  void ShowCoins();
};
