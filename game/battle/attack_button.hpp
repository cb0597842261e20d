// One attack button of the attack panel: releases figures of one kind while it is held, and shows
// how many of that kind are left.
#pragma once

#include "engine/core/multicast.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "game/events/shared_types.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

class AttackButton : public engine::Behaviour<AttackButton> {
 public:
  engine::Multicast<AttackButton*> onButtonDown;  // the button was pressed
  engine::Multicast<AttackButton*> onButtonUp;    // the button was let go
  engine::Button* button = nullptr;
  Mallow::CharacterType characterType = Mallow::CharacterType::Mini;
  engine::Text* countText = nullptr;

  AttackButton() = default;
  // A copy takes the authored fields; the callback lists and the button binding are its own.
  AttackButton(const AttackButton& other)
      : Behaviour<AttackButton>(other), button(other.button), characterType(other.characterType),
        countText(other.countText) {}

  // Shows `count`. A count of 0 or less disables the button, lets it go if it is held, and
  // drops every callback, so it releases nothing more.
  void SetCountText(int count);
  // The press and the let-go of the UI button; they tell the callbacks, if any.
  void OnButtonDown();
  void OnButtonUp();

  // The UI button's press and release are bound to OnButtonDown and OnButtonUp once, as soon as
  // the button is set and this behaviour is live.
  void OnEnable() override { BindButton(); }
  void Start() override { BindButton(); }
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void BindButton();
  engine::Button* boundButton_ = nullptr;
};
