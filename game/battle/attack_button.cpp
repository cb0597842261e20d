// The attack button's count, its disabling at zero and its press and let-go callbacks.
#include "game/battle/attack_button.hpp"

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

// Engine button presses and releases pass through BindButton's lambdas to the callback lists,
// until a count of zero or less empties those lists.
void AttackButton::SetCountText(int count) {
  if (countText) countText->text = std::to_string(count);
  if (count > 0) return;
  if (button) button->interactable = false;
  // Must come before the clearing below: GameRuleSystem's OnButtonUp ends the hold here, since a
  // later release finds the list empty.
  if (!onButtonUp.Empty()) onButtonUp(this);
  onButtonDown.Clear();
  onButtonUp.Clear();
}

void AttackButton::OnButtonDown() {
  if (!onButtonDown.Empty()) onButtonDown(this);
}

void AttackButton::OnButtonUp() {
  if (!onButtonUp.Empty()) onButtonUp(this);
}

void AttackButton::OnCloned(const engine::CloneMap& map) {
  map.Remap(button);
  map.Remap(countText);
}

void AttackButton::BindButton() {
  if (!button || boundButton_ == button) return;
  boundButton_ = button;
  button->onPress += [this] { OnButtonDown(); };
  button->onRelease += [this] { OnButtonUp(); };
}
