// The upgrade panel's opening, random choice of offers and affordability pass.
#include "game/collect/upgrade_ui.hpp"

#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"

// Offers appear and vanish through their scene objects' active state: initialising hides them all,
// opening reveals a random few. The affordability pass covers hidden offers too. OnInit belongs
// before OnOpen, since it would hide the chosen offers again.
void UpgradeUI::OnInit() {
  for (UpgradeButton* b : upgradeButtons) {
    b->OnInit();
    b->sceneObject()->SetActive(false);
  }
}

void UpgradeUI::OnOpen(int upgradeNum) {
  sceneObject()->SetActive(true);
  for (UpgradeButton* b : upgradeButtons) b->sceneObject()->SetActive(false);
  std::vector<UpgradeButton*> left = upgradeButtons;
  for (int picked = 0; picked < upgradeNum && !left.empty(); ++picked) {
    // Used as an index, so the upper bound must be exclusive; erasing each pick prevents repeats.
    const int i = engine::random::Range(0, static_cast<int>(left.size()));
    left[static_cast<std::size_t>(i)]->sceneObject()->SetActive(true);
    left.erase(left.begin() + i);
  }
}

void UpgradeUI::OnClose() { sceneObject()->SetActive(false); }

void UpgradeUI::OnSetGraphic(float currentCoin) {
  for (UpgradeButton* b : upgradeButtons) b->OnSetButtonGraphic(currentCoin);
}

void UpgradeUI::OnCloned(const engine::CloneMap& map) {
  // Taken by reference so the list's own pointers are rewritten.
  for (UpgradeButton*& b : upgradeButtons) map.Remap(b);
  map.Remap(startButton);
}
