// The attack phase end to end on the real engine, headless: physics steps the figures, the UI
// event system turns a scripted held finger into the attack button's press, contacts between
// real colliders do the damage, and the stage ends once with the winners playing "Victory".
#include <gtest/gtest.h>

#include "battle_stage.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/ecs/entity_manager.hpp"

namespace {

using namespace sinkhole::test::battle;

using Mallow::CharacterType;
constexpr CharacterType kMini = CharacterType::Mini;

struct FieldStage : BattleStage {
  FieldStage(const FigureSpec& player, const FigureSpec& enemy, int army, int enemies) : BattleStage(true) {
    engine::SceneObject* ground = scene->CreateObject("Ground");
    ground->transform().SetPosition({0.0f, -0.5f, 20.0f});
    ground->AddBehaviour<engine::BoxCollider>()->SetSize({60.0f, 1.0f, 120.0f});
    AddFigureTemplate(player);
    AddFigureTemplate(enemy);
    AddFlightTemplate(kMini, 1);
    button = AddAttackButton(kMini);
    stat.getCharacterTypes.assign(static_cast<std::size_t>(army), kMini);
    level->enemyTypes.assign(static_cast<std::size_t>(enemies), kMini);
    Start();
    StartAttackPhase();
  }
  // Holds a finger on the attack button from the next frame on, through the input and the UI.
  void HoldButton() {
    canvas->Layout();
    const engine::Rect r = button->sceneObject()->GetBehaviour<engine::RectTransform>()->pixelRect();
    script.At(0, engine::PointerEvent::FingerDown(7, {r.centerX(), r.centerY()}));
    script.Attach(services->input);
  }
  int Ends() const { return trace.Count("onGameCleared") + trace.Count("onGameOvered"); }
  // Every figure of a side still filed, with its animator's state now or after its fade.
  static bool PlaysVictory(CharacterComponent* c) {
    auto* m = c->owner->GetComponent<CharacterMovementComponent>();
    return m->animator->GetCurrentAnimatorStateInfo().IsName("Victory") ||
           m->animator->GetNextAnimatorStateInfo().IsName("Victory");
  }
  AttackButton* button = nullptr;
  engine::ScriptedInput script;
};

TEST(AttackPhase, AHeldButtonReleasesTheArmyAndRealContactsDecideTheStageOnce) {
  struct Case {
    const char* name;
    FigureSpec player, enemy;
    const char* end;
    bool playerWins;
  };
  const Case cases[] = {
      {"the army is stronger", {true, kMini, 5, 20, 4.0f}, {false, kMini, 1, 3, 3.0f}, "onGameCleared", true},
      {"the enemies are stronger", {true, kMini, 1, 3, 4.0f}, {false, kMini, 6, 40, 3.0f}, "onGameOvered", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldStage s(c.player, c.enemy, 6, 3);
    s.HoldButton();
    ASSERT_TRUE(s.loop.RunUntil([&] { return s.Ends() > 0; }, 60 * 60)) << "the stage never ended";
    s.loop.RunFrames(30);

    EXPECT_EQ(s.Ends(), 1);
    EXPECT_EQ(s.trace.Count(c.end), 1);
    EXPECT_EQ(s.trace.Frames("onVribrate", "Tiny").size(), 6u) << "the whole army was released";
    EXPECT_EQ(s.button->countText->text, "0");
    EXPECT_FALSE(s.button->button->interactable);
    EXPECT_FALSE(s.attackUI->sceneObject()->activeSelf());
    EXPECT_GT(s.trace.Count("onAttackHitted"), 0);
    EXPECT_GT(s.trace.Count("onCharacterIsDeath"), 0);

    const std::vector<CharacterComponent*> winners = s.Figures(c.playerWins);
    ASSERT_FALSE(winners.empty());
    for (CharacterComponent* w : winners) {
      EXPECT_TRUE(FieldStage::PlaysVictory(w));
      EXPECT_NEAR(glm::distance(w->owner->transform->forward(), engine::Vec3(0, 0, -1)), 0.0f, 1e-3f);
    }
    for (CharacterComponent* l : s.Figures(!c.playerWins)) EXPECT_FALSE(FieldStage::PlaysVictory(l));
    if (c.playerWins) {
      EXPECT_TRUE(s.Figures(false).empty());
    }
  }
}

TEST(AttackPhase, NoArmyIsLostDuringThePhaseLoadAndNothingMoves) {
  FieldStage s({true, kMini, 1, 3}, {false, kMini, 1, 3}, 0, 2);
  EXPECT_EQ(s.trace.Count("onGameOvered"), 1);
  EXPECT_EQ(s.stat.currentPhase, Mallow::GamePhase::Attack);  // set after the load, as the frame does
  EXPECT_FALSE(s.stat.isFinished);
  const std::vector<CharacterComponent*> enemies = s.Figures(false);
  ASSERT_EQ(enemies.size(), 2u);
  std::vector<engine::Vec3> before;
  for (CharacterComponent* e : enemies) before.push_back(e->owner->transform->position());
  s.loop.RunFrames(60);
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    EXPECT_LT(glm::distance(enemies[i]->owner->transform->position(), before[i]), 0.05f);
    EXPECT_TRUE(FieldStage::PlaysVictory(enemies[i]));
  }
  EXPECT_EQ(s.button->countText->text, "0");
  EXPECT_EQ(s.trace.Count("onGameOvered"), 1);
}

}  // namespace
