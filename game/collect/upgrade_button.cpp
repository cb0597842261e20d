// An upgrade offer's texts, affordability display and click forwarding.
#include "game/collect/upgrade_button.hpp"

#include "game/collect/display_text.hpp"

// The pointers are copied as they stand and still name the source's objects until OnCloned remaps
// them. onSelected is left out, so listeners must be added to the copy itself.
UpgradeButton::UpgradeButton(const UpgradeButton& other)
    : engine::Behaviour<UpgradeButton>(other),
      button(other.button),
      upgradeType(other.upgradeType),
      levelText(other.levelText),
      pointText(other.pointText),
      typeText(other.typeText),
      buttonGraphic(other.buttonGraphic),
      comsumePoint(other.comsumePoint),
      lowlightColor(other.lowlightColor),
      level(other.level) {}

void UpgradeButton::OnInit() {
  if (button) button->onClick += [this] { OnClicked(); };
  WriteTexts();
}

void UpgradeButton::OnClicked() { onSelected(this); }

void UpgradeButton::WriteTexts() {
  if (pointText) pointText->text = collect::PriceText(price());
  if (levelText) levelText->text = collect::LevelText(level);
}

// An offer at kMaxBuyableLevel can still be bought; one level beyond, dropping the listeners makes
// OnClicked reach nobody.
void UpgradeButton::OnSetText() {
  WriteTexts();
  if (level > collect::kMaxBuyableLevel) onSelected.Clear();
}

// A price equal to the coins counts as affordable. Dimming clears interactable, and the check
// above it then returns early, so lowlightColor is multiplied into the texts only once.
void UpgradeButton::OnSetButtonGraphic(float currentCoin) {
  if (!button || !button->interactable) return;  // a dimmed offer stays dimmed this stage
  if (level <= collect::kMaxBuyableLevel && static_cast<float>(price()) <= currentCoin) {
    button->SetEnabled(true);
    return;
  }
  for (engine::Text* t : {levelText, pointText, typeText})
    if (t) t->color *= lowlightColor;
  button->SetEnabled(false);
  button->interactable = false;
}

void UpgradeButton::OnCloned(const engine::CloneMap& map) {
  map.Remap(button);
  map.Remap(levelText);
  map.Remap(pointText);
  map.Remap(typeText);
  map.Remap(buttonGraphic);
}
