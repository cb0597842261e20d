// Contacts between figures: the double report of one contact, the order of the blows, deaths,
// and a figure reused from the pool.
#include <gtest/gtest.h>

#include "battle_stage.hpp"
#include "engine/physics/collision.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/collision_handler.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"

namespace {

using namespace sinkhole::test::battle;

using Mallow::CharacterType;

// The engine's report of a contact's beginning to `reporter`'s figure, naming `other`.
void Report(CharacterComponent* reporter, CharacterComponent* other) {
  engine::Collision contact;
  contact.sceneObject = other->owner->gameObject;
  reporter->collisionHandler->OnCollisionEnter(contact);
}

struct CombatStage : BattleStage {
  CombatStage(int playerDamage, int playerHP, int enemyDamage, int enemyHP) {
    AddFigureTemplate({true, CharacterType::Mini, playerDamage, playerHP});
    enemyTemplate = AddFigureTemplate({false, CharacterType::Mini, enemyDamage, enemyHP});
    Start();
    player = SpawnFigure(CharacterType::Mini, {0, 0, 3}, true);
    enemy = SpawnFigure(CharacterType::Mini, {0, 0, 4}, false);
  }
  const Mallow::EntityComponent* enemyTemplate = nullptr;
  CharacterComponent* player = nullptr;
  CharacterComponent* enemy = nullptr;
};

TEST(Combat, WorkedExampleEndsTheSameInBothReportOrders) {
  for (bool playerReportsFirst : {true, false}) {
    SCOPED_TRACE(playerReportsFirst ? "player's handler first" : "enemy's handler first");
    CombatStage s(3, 5, 2, 4);
    CharacterComponent* first = playerReportsFirst ? s.player : s.enemy;
    CharacterComponent* second = playerReportsFirst ? s.enemy : s.player;
    Report(first, second);
    EXPECT_EQ(s.player->currentHP, 3);
    EXPECT_EQ(s.enemy->currentHP, 1);
    int enemiesFiledAtDeath = -1;
    s.bus().onCharacterIsDeath += [&] { enemiesFiledAtDeath = static_cast<int>(s.Figures(false).size()); };
    Report(second, first);
    EXPECT_EQ(s.player->currentHP, 1);
    EXPECT_EQ(s.enemy->currentHP, -2);
    EXPECT_TRUE(s.enemy->isDeath);
    EXPECT_FALSE(s.player->isDeath);
    EXPECT_EQ(s.trace.Count("onAttackHitted"), 2);
    EXPECT_EQ(s.trace.Only({"onRemovedEntity", "onCharacterIsDeath", "onVribrate"}),
              (std::vector<std::string>{"onRemovedEntity", "onCharacterIsDeath", "onVribrate"}));
    EXPECT_EQ(enemiesFiledAtDeath, 0) << "the dead figure is unfiled before its death is announced";
    EXPECT_FALSE(s.enemy->owner->gameObject->activeSelf());
  }
}

TEST(Combat, BothDyingInOneExchangeIsDecidedByWhoIsHitFirst) {
  struct Case { bool playerReportsFirst; const char* end; };
  for (const Case c : {Case{true, "onGameCleared"}, Case{false, "onGameOvered"}}) {
    SCOPED_TRACE(c.end);
    CombatStage s(5, 2, 5, 2);  // no army in reserve: the field is all there is
    if (c.playerReportsFirst) Report(s.player, s.enemy);
    else Report(s.enemy, s.player);
    EXPECT_TRUE(s.player->isDeath);
    EXPECT_TRUE(s.enemy->isDeath);
    // The figure passed as `enemy` of the exchange is hit and announced first.
    const std::vector<long> deaths = s.trace.Frames("onCharacterIsDeath");
    EXPECT_EQ(deaths.size(), 2u);
    EXPECT_EQ(s.trace.Only({"onGameCleared", "onGameOvered"}), (std::vector<std::string>{c.end}));
    EXPECT_TRUE(s.stat.isFinished);
  }
}

TEST(Combat, ContactsThatHurtNobody) {
  CombatStage s(3, 5, 2, 4);
  CharacterComponent* mate = s.SpawnFigure(CharacterType::Mini, {1, 0, 3}, true);
  Report(s.player, mate);  // same side
  EXPECT_EQ(s.player->currentHP, 5);
  EXPECT_EQ(mate->currentHP, 5);
  EXPECT_EQ(s.trace.Count("onAttackHitted"), 1);

  engine::SceneObject* wall = s.scene->CreateObject("Wall");  // no entity at all
  engine::Collision contact;
  contact.sceneObject = wall;
  s.player->collisionHandler->OnCollisionEnter(contact);
  EXPECT_EQ(s.trace.Count("onAttackHitted"), 1);

  auto* crate = s.scene->CreateObject("Crate")->AddBehaviour<Mallow::EntityComponent>();
  crate->ToEntity();  // an entity without a combat record
  contact.sceneObject = crate->sceneObject();
  s.player->collisionHandler->OnCollisionEnter(contact);
  EXPECT_EQ(s.trace.Count("onAttackHitted"), 2);
  EXPECT_EQ(s.player->currentHP, 5);
}

TEST(Combat, ExactlyZeroDiesAndTheDeadNeitherTakeNorDeal) {
  CombatStage s(2, 10, 1, 4);
  Report(s.player, s.enemy);  // one exchange: enemy 4 -> 2, player 10 -> 9
  EXPECT_EQ(s.enemy->currentHP, 2);
  EXPECT_EQ(s.player->currentHP, 9);
  Report(s.enemy, s.player);  // player 9 -> 8, enemy 2 -> 0
  EXPECT_EQ(s.enemy->currentHP, 0);
  EXPECT_TRUE(s.enemy->isDeath);
  EXPECT_EQ(s.player->currentHP, 8);
  Report(s.player, s.enemy);
  Report(s.enemy, s.player);
  EXPECT_EQ(s.enemy->currentHP, 0);
  EXPECT_EQ(s.player->currentHP, 8);
  EXPECT_EQ(s.trace.Count("onCharacterIsDeath"), 1);
}

TEST(Combat, ReusedFigureStartsWholeWithOneSetOfContactCallbacks) {
  CombatStage s(10, 5, 1, 4);
  Mallow::Entity* first = s.enemy->owner;
  // An enemy faces -z and a player's figure +z from the moment they are spawned.
  EXPECT_NEAR(glm::distance(s.enemy->owner->transform->forward(), engine::Vec3(0, 0, -1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(s.player->owner->transform->forward(), engine::Vec3(0, 0, 1)), 0.0f, 1e-5f);
  Report(s.player, s.enemy);
  ASSERT_TRUE(s.enemy->isDeath);
  s.stat.isFinished = false;  // keep the stage open for the next figure
  first->transform->SetForward(engine::Vec3(1, 0, 0));  // a reused figure keeps its old state
  CharacterComponent* again = s.SpawnFigure(CharacterType::Mini, {2, 0, 45}, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->owner, first) << "the pool hands the dead figure out again";
  EXPECT_EQ(s.pool->pool.at(s.enemyTemplate).size(), 1u);
  EXPECT_EQ(again->currentHP, again->maxHP);
  EXPECT_FALSE(again->isDeath);
  EXPECT_FALSE(again->isPlayer);
  EXPECT_EQ(again->collisionHandler->onCollisionEntity.Count(), 1u);
  EXPECT_EQ(again->collisionHandler->entity, first);
  EXPECT_TRUE(again->owner->gameObject->activeSelf());
  // Its facing is reset too.
  EXPECT_NEAR(glm::distance(again->owner->transform->forward(), engine::Vec3(0, 0, -1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(again->owner->transform->position(), engine::Vec3(2, 0, 45)), 0.0f, 1e-5f);
  // One report of a contact now makes exactly one exchange.
  Report(again, s.player);
  EXPECT_EQ(s.trace.Count("onAttackHitted"), 2);
}

}  // namespace
