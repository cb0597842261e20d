// The holders of the end panels' buttons and the in-play coin label.
#pragma once

#include "engine/scene/scene_behaviour.hpp"
#include "game/ecs/behaviour_ref.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

class GameClearUI : public engine::Behaviour<GameClearUI> {
 public:
  // May be unset: GameMain::SetupEvents tests it before adding the reload to its onClick.
  Mallow::BehaviourRef<engine::Button> nextButton;
  // A cloned panel must refer to its own button, not the template's, so a reference added to this
  // class needs its own Remap call here.
  void OnCloned(const engine::CloneMap& map) override { nextButton.Remap(map); }
};

class GameOverUI : public engine::Behaviour<GameOverUI> {
 public:
  Mallow::BehaviourRef<engine::Button> continueButton;
  void OnCloned(const engine::CloneMap& map) override { continueButton.Remap(map); }
};

class GamePlayUI : public engine::Behaviour<GamePlayUI> {
 public:
  Mallow::BehaviourRef<engine::Text> coinText;
  void OnCloned(const engine::CloneMap& map) override { coinText.Remap(map); }
};
