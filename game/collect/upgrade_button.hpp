// One offer of the upgrade panel: what it sells, its price per level, the level it shows, and
// the texts and button that show and sell it.
#pragma once

#include <limits>

#include "engine/core/math.hpp"
#include "engine/core/multicast.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/events/shared_types.hpp"

class UpgradeButton : public engine::Behaviour<UpgradeButton> {
 public:
  // Called with this button when it is clicked (while it still sells something).
  engine::Multicast<UpgradeButton*> onSelected;
  engine::Button* button = nullptr;
  UpgradeType upgradeType = UpgradeType::Scale;
  engine::Text* levelText = nullptr;
  engine::Text* pointText = nullptr;
  engine::Text* typeText = nullptr;         // the caption: only recoloured here
  engine::Image* buttonGraphic = nullptr;   // the picture: left as authored
  int comsumePoint = 0;                      // price per level
  engine::Vec4 lowlightColor{0.5f, 0.5f, 0.5f, 1.0f};  // multiplies the texts of a dimmed offer
  int level = 1;                             // the shown level: the saved level + 1

  UpgradeButton() = default;
  // A copy keeps the authored fields; listeners are added at run time, never copied.
  UpgradeButton(const UpgradeButton& other);

  // The price of the shown level.
  // Widened, and capped at the largest int, so a level or price no save or data file holds
  // still gives a price no purse can pay rather than an overflow.
  int price() const {
    const long long p = static_cast<long long>(level) * comsumePoint;
    return p > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : p < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                                    : static_cast<int>(p);
  }

  // Listens to the button's clicks and writes the price and level texts.
  void OnInit();
  // Raises onSelected with this button.
  void OnClicked();
  // Price as "300$"; level as "Level3", or "Level Max" above the last level, which also drops
  // the purchase listeners.
  void OnSetText();
  // Live while the shown level can be bought with `currentCoin`; otherwise dimmed (texts times
  // lowlightColor) and switched off for the rest of the stage.
  void OnSetButtonGraphic(float currentCoin);

  void OnCloned(const engine::CloneMap& map) override;

 private:
  void WriteTexts();
};
