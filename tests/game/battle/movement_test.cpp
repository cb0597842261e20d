// Steering in the attack phase: enemies march on the hole, the player's figures on the enemies'
// mean position of the previous pass; arrival at the hole; the victory at the stage end.
#include <gtest/gtest.h>

#include "battle_stage.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"
#include "tests/support/expect_near.hpp"

using sinkhole::test::VecNear;

namespace {

using namespace sinkhole::test::battle;

using Mallow::CharacterType;
using engine::Vec3;

struct FieldStage : BattleStage {
  FieldStage() {
    AddFigureTemplate({true, CharacterType::Mini, 1, 3, 4.0f});
    AddFigureTemplate({false, CharacterType::Mini, 1, 3, 2.0f});
    stat.getCharacterTypes = {CharacterType::Mini};  // an army, so the stage is not lost at once
    Start();
    StartAttackPhase();
  }
  static CharacterMovementComponent* Move(CharacterComponent* c) {
    return c->owner->GetComponent<CharacterMovementComponent>();
  }
};

TEST(Movement, PlayersHeadForTheEnemiesMeanOfThePreviousPass) {
  FieldStage s;
  EXPECT_TRUE(VecNear(s.movement->centorPos, Vec3(0.0f, 0.005f, 19.0f)));
  CharacterComponent* player = s.SpawnFigure(CharacterType::Mini, {0, 0, 3}, true);
  CharacterComponent* left = s.SpawnFigure(CharacterType::Mini, {-2, 0, 40}, false);
  s.SpawnFigure(CharacterType::Mini, {2, 0, 44}, false);
  s.Frame();  // no physics here: figures stay where they are
  const Vec3 first = glm::normalize(Vec3(0.0f, 0.005f, 19.0f) - Vec3(0, 0, 3));
  EXPECT_TRUE(VecNear(FieldStage::Move(player)->direction, first));
  EXPECT_TRUE(VecNear(s.movement->centorPos, Vec3(0, 0, 42)));
  s.Frame();
  const Vec3 second = glm::normalize(Vec3(0, 0, 42) - Vec3(0, 0, 3));
  CharacterMovementComponent* m = FieldStage::Move(player);
  EXPECT_TRUE(VecNear(m->direction, second));
  EXPECT_TRUE(VecNear(m->rb->velocity(), second * 4.0f));
  EXPECT_TRUE(VecNear(m->rootTransform->forward(), second));
  // The enemy marches on the hole, over all three axes.
  const Vec3 toHole = glm::normalize(Vec3(0.0f, 0.01f, -2.0f) - Vec3(-2, 0, 40));
  EXPECT_TRUE(VecNear(FieldStage::Move(left)->direction, toHole));
}

TEST(Movement, TheWholeVelocityIsReplacedEveryFrame) {
  FieldStage s;
  CharacterComponent* enemy = s.SpawnFigure(CharacterType::Mini, {1, 0, 30}, false);
  CharacterMovementComponent* m = FieldStage::Move(enemy);
  m->rb->SetVelocity({3.0f, -7.0f, 1.0f});
  s.Frame();
  EXPECT_TRUE(VecNear(m->rb->velocity(), m->direction * 2.0f));
}

TEST(Movement, WithoutEnemiesThePlayersStand) {
  FieldStage s;
  s.Frame();  // a pass that meets no enemy leaves no target
  CharacterComponent* player = s.SpawnFigure(CharacterType::Mini, {1, 0, 4}, true);
  s.Frame();
  EXPECT_EQ(FieldStage::Move(player)->direction, Vec3(0.0f));
  EXPECT_EQ(FieldStage::Move(player)->rb->velocity(), Vec3(0.0f));
  // An enemy met again gives them a target from the following pass on.
  s.SpawnFigure(CharacterType::Mini, {0, 0, 30}, false);
  s.Frame();
  s.Frame();
  EXPECT_TRUE(VecNear(FieldStage::Move(player)->direction, glm::normalize(Vec3(0, 0, 30) - Vec3(1, 0, 4))));
}

TEST(Movement, AnEnemyAtTheHolesDepthIsReportedAndLosesTheStage) {
  FieldStage s;
  s.SpawnFigure(CharacterType::Mini, {0, 0, -3}, true);  // a player's figure there is ignored
  s.Frame();
  EXPECT_EQ(s.trace.Count("onCharacterReachedHole"), 1);
  EXPECT_EQ(s.trace.Count("onGameOvered"), 0);
  s.SpawnFigure(CharacterType::Mini, {3, 0, -2}, false);  // exactly at the hole's z
  s.Frame();
  EXPECT_EQ(s.trace.Count("onGameOvered"), 1);
}

TEST(Movement, OnlyTheWinnersPlayVictoryAndNothingIsSteeredAfterwards) {
  for (bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "cleared" : "lost");
    FieldStage s;
    CharacterComponent* player = s.SpawnFigure(CharacterType::Mini, {0, 0, 3}, true);
    CharacterComponent* enemy = s.SpawnFigure(CharacterType::Mini, {0, 0, 40}, false);
    s.Frame();
    if (cleared) s.bus().onGameCleared();
    else s.bus().onGameOvered();
    CharacterComponent* winner = cleared ? player : enemy;
    CharacterComponent* loser = cleared ? enemy : player;
    EXPECT_TRUE(FieldStage::Move(winner)->animator->GetNextAnimatorStateInfo().IsName("Victory"));
    EXPECT_FALSE(FieldStage::Move(loser)->animator->GetNextAnimatorStateInfo().IsName("Victory"));
    EXPECT_TRUE(VecNear(winner->owner->transform->forward(), Vec3(0, 0, -1)));
    const Vec3 kept = FieldStage::Move(loser)->rb->velocity();
    FieldStage::Move(loser)->owner->transform->SetPosition({0, 0, -5});
    s.Frame();
    EXPECT_EQ(FieldStage::Move(loser)->rb->velocity(), kept);
    EXPECT_EQ(s.trace.Count("onCharacterReachedHole"), 0);
  }
}

TEST(Movement, AFigureWithoutACombatRecordIsNeverSteered) {
  FieldStage s;
  auto* entity = s.scene->CreateObject("Statue")->AddBehaviour<Mallow::EntityComponent>();
  auto* m = entity->Add<CharacterMovementComponent>();
  m->movementSpeed = 5.0f;
  entity->sceneObject()->transform().SetPosition({0, 0, -10});
  s.bus().onSpawnedEntity(entity->ToEntity());
  s.Frame();
  s.bus().onGameCleared();
  EXPECT_EQ(m->direction, Vec3(0.0f));
  EXPECT_EQ(s.trace.Count("onCharacterReachedHole"), 0);
}

}  // namespace
