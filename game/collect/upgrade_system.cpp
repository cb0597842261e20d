// Opening the upgrade panel, purchases, and the start of the collect phase.
#include "game/collect/upgrade_system.hpp"

#include <string>

#include "engine/scene/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "game/collect/upgrade_button.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"

namespace {

// The save record holds the lasting levels and coins, while each offer's level and
// gameStat->currentCoin are working copies loaded when the game starts. A purchase changes both
// sides together, then redraws the offers and the coin text. SetupEvents has to run first, since
// it connects the game-start event and the start button to their handlers; the offers are
// connected when the panel opens.
Mallow::SaveData& Save() { return Mallow::Singleton::instance->saveData; }

// The save field an upgrade type raises.
std::int32_t& SavedLevel(UpgradeType type) {
  Mallow::SaveData& s = Save();
  switch (type) {
    case UpgradeType::Timer: return s.timerLevel;
    case UpgradeType::Point: return s.pointLevel;
    case UpgradeType::Scale: break;
  }
  // Scale leaves the switch and lands here, as would a value outside the listed cases.
  return s.scaleLevel;
}

// The highest value the save record holds for that level.
std::int32_t MaxLevel(UpgradeType type) {
  return type == UpgradeType::Scale ? Mallow::SaveData::kMaxScaleLevel : Mallow::SaveData::kMaxUpgradeLevel;
}

}  // namespace

void UpgradeSystem::SetupEvents() {
  Subscribe(gameEvent->onGameStarted, [this] { OnGameStarted(); });
  // Without a panel or start button the click stays unconnected; OnGameStarted itself needs the
  // panel.
  if (gameStat->upgradeUI && gameStat->upgradeUI->startButton)
    Subscribe(gameStat->upgradeUI->startButton->onClick, [this] { OnSelectedStartButton(); });
}

void UpgradeSystem::OnGameStarted() {
  UpgradeUI& ui = *gameStat->upgradeUI;
  ui.sceneObject()->SetActive(true);
  ui.OnInit();
  for (UpgradeButton* b : ui.upgradeButtons) {
    // The offer sells the next level: a saved level of 2 shows level 3, priced at 3 *
    // comsumePoint.
    b->level = SavedLevel(b->upgradeType) + 1;
    b->OnSetText();
    Subscribe(b->onSelected, [this](UpgradeButton* selected) { OnSelectedUpgradeType(selected); });
  }
  ui.OnOpen(3);
  gameStat->currentCoin = Save().coin;
  ShowCoins();
  ui.OnSetGraphic(static_cast<float>(gameStat->currentCoin));
}

void UpgradeSystem::OnSelectedUpgradeType(UpgradeButton* upgradeButton) {
  if (upgradeButton->level > 10) return;
  std::int32_t& saved = SavedLevel(upgradeButton->upgradeType);
  if (saved >= MaxLevel(upgradeButton->upgradeType)) return;  // the record's bound for this level
  // Taken before the level changes; afterwards price() would give the next level's cost.
  const int price = upgradeButton->price();
  if (gameStat->currentCoin < price) return;
  gameStat->currentCoin -= price;
  Save().AddCoins(-price);
  // A reference into the save record, so this raises the stored level itself.
  saved += 1;
  upgradeButton->level = saved + 1;
  switch (upgradeButton->upgradeType) {
    case UpgradeType::Scale: gameEvent->onHoleScaleLevelUp(); break;
    case UpgradeType::Timer: gameEvent->onHoleTimerLevelUp(); break;
    case UpgradeType::Point: gameEvent->onHolePointLevelUp(); break;
  }
  upgradeButton->OnSetText();
  // Every offer is tested again, as the smaller balance may no longer cover the others.
  gameStat->upgradeUI->OnSetGraphic(static_cast<float>(gameStat->currentCoin));
  ShowCoins();
  gameEvent->onVribrate(Mallow::HapticsType::Tiny);
}

void UpgradeSystem::OnSelectedStartButton() {
  gameStat->upgradeUI->sceneObject()->SetActive(false);
  gameEvent->onMoveStart();
  gameStat->isStarted = true;
}

void UpgradeSystem::ShowCoins() {
  if (gameStat->gamePlayUI && gameStat->gamePlayUI->coinText)
    gameStat->gamePlayUI->coinText->text = std::to_string(gameStat->currentCoin);
}
