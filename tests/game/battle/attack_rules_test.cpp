// The attack phase's rules: set-up, releasing the army through held buttons, landings, and the
// stage's one decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle_stage.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/flight_path.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"

namespace {

using namespace sinkhole::test::battle;

using Mallow::CharacterType;
constexpr CharacterType kMini = CharacterType::Mini;
constexpr CharacterType kBig = CharacterType::Big;

struct AttackStage : BattleStage {
  AttackStage(std::vector<CharacterType> army, std::vector<CharacterType> enemies, bool secondMini = false) {
    for (CharacterType type : {kMini, kBig}) {
      AddFigureTemplate({true, type, 1, 3});
      AddFigureTemplate({false, type, 1, 3});
      AddFlightTemplate(type, type == kMini ? 1 : 3);
    }
    mini = AddAttackButton(kMini);
    big = AddAttackButton(kBig);
    if (secondMini) mini2 = AddAttackButton(kMini);
    stat.getCharacterTypes = std::move(army);
    level->enemyTypes = std::move(enemies);
    Start();
    StartAttackPhase();
  }
  // The UI button's own press and release bindings, as the event system runs them.
  static void Press(AttackButton* b) { b->button->onPress(); }
  static void LetGo(AttackButton* b) { b->button->onRelease(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  std::vector<long> Launches() const { return trace.Frames("onVribrate", "Tiny"); }
  std::vector<SpawnEffectComponent*> Flights() {
    std::vector<SpawnEffectComponent*> out;
    store().Foreach<SpawnEffectComponentGroup>([&](SpawnEffectComponentGroup& g) { out.push_back(g.data1); });
    return out;
  }
  AttackButton* mini = nullptr;
  AttackButton* big = nullptr;
  AttackButton* mini2 = nullptr;  // a second button for Mini, when asked for
};

TEST(AttackRules, SetUpPlacesEnemiesCountsTheArmyAndShowsThePanel) {
  AttackStage s({kMini, kBig, kMini}, {kMini, kMini, kBig});
  const std::vector<CharacterComponent*> enemies = s.Figures(false);
  ASSERT_EQ(enemies.size(), 3u);
  for (CharacterComponent* e : enemies) {
    const engine::Vec3 p = e->owner->transform->position();
    EXPECT_GE(p.x, -4.0f);
    EXPECT_LE(p.x, 4.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_GE(p.z, 46.0f);
    EXPECT_LE(p.z, 50.0f);
  }
  EXPECT_EQ(s.mini->countText->text, "2");
  EXPECT_EQ(s.big->countText->text, "1");
  EXPECT_TRUE(s.attackUI->sceneObject()->activeSelf());
  EXPECT_EQ(s.trace.Count("onGameOvered"), 0);
}

TEST(AttackRules, ReleaseTimingAtSixtyFramesPerSecond) {
  struct Case { int army; std::vector<long> launches; };
  // 0.7 s / N between releases: every fifth frame for 10 figures, the 42nd frame for one.
  const Case cases[] = {{10, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}}, {1, {42}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.army);
    AttackStage s(std::vector<CharacterType>(static_cast<std::size_t>(c.army), kMini), {kBig});
    AttackStage::Press(s.mini);
    s.Frames(70);
    EXPECT_EQ(s.Launches(), c.launches);
    // The last release lets the button go and disables it in the same frame.
    EXPECT_EQ(s.mini->countText->text, "0");
    EXPECT_FALSE(s.mini->button->interactable);
    EXPECT_TRUE(s.mini->onButtonDown.Empty());
    EXPECT_TRUE(s.mini->onButtonUp.Empty());
  }
}

TEST(AttackRules, LettingGoEarlyReleasesNothingAndTheNextPressWaitsAgain) {
  AttackStage s({kMini}, {kBig});
  AttackStage::Press(s.mini);
  s.Frames(41);
  AttackStage::LetGo(s.mini);
  s.Frames(10);
  EXPECT_TRUE(s.Launches().empty());
  AttackStage::Press(s.mini);  // after frame 51
  s.Frames(41);
  EXPECT_TRUE(s.Launches().empty());
  s.Frame();
  EXPECT_EQ(s.Launches(), (std::vector<long>{93}));
}

TEST(AttackRules, OneButtonAtATime) {
  AttackStage s({kMini, kMini, kMini, kBig}, {kBig});  // 0.175 s between releases
  AttackStage::Press(s.mini);
  AttackStage::Press(s.big);   // ignored: Mini is held
  AttackStage::LetGo(s.big);   // does not let Mini go
  s.Frames(11);                // 11 frames = 0.183 s
  EXPECT_EQ(s.Launches().size(), 1u);
  EXPECT_EQ(s.mini->countText->text, "2");
  EXPECT_EQ(s.big->countText->text, "1");
  AttackStage::LetGo(s.mini);
  s.Frames(30);
  EXPECT_EQ(s.Launches().size(), 1u);
  // Big can be held now.
  AttackStage::Press(s.big);
  s.Frames(11);
  EXPECT_EQ(s.big->countText->text, "0");
  EXPECT_EQ(s.mini->countText->text, "2");
}

TEST(AttackRules, AButtonLetGoAtZeroFreesTheHoldForAnotherAtOnce) {
  AttackStage s({kBig, kMini}, {kBig});  // 0.35 s between releases
  AttackStage::Press(s.big);
  s.Frames(21);  // the Big release empties its button in this frame
  ASSERT_EQ(s.Launches().size(), 1u);
  EXPECT_FALSE(s.big->button->interactable);
  AttackStage::Press(s.mini);  // accepted at once: the hold was freed
  s.Frames(21);
  EXPECT_EQ(s.Launches().size(), 2u);
  EXPECT_EQ(s.mini->countText->text, "0");
}

TEST(AttackRules, TwoButtonsForOneKindReleaseNoMoreThanItsCount) {
  struct TwoMiniButtons : AttackStage {
    TwoMiniButtons() : AttackStage({kMini, kMini}, {kBig}, /*secondMini=*/true) {}
  } s;
  ASSERT_NE(s.mini2, nullptr);
  EXPECT_EQ(s.mini2->countText->text, "2");
  AttackStage::Press(s.mini);
  s.Frames(21);  // 0.35 s: the first Mini leaves
  EXPECT_EQ(s.mini2->countText->text, "1") << "both buttons show the one reserve";
  s.Frames(21);  // the second: the reserve is empty
  EXPECT_EQ(s.Launches().size(), 2u);
  EXPECT_FALSE(s.mini->button->interactable);
  EXPECT_FALSE(s.mini2->button->interactable) << "the other button of the kind is emptied too";
  AttackStage::Press(s.mini2);
  s.Frames(60);
  EXPECT_EQ(s.Launches().size(), 2u);
  EXPECT_EQ(s.mini2->countText->text, "0") << "never -1";

  // Held while the other empties the reserve: let go without a release.
  struct Held : AttackStage {
    Held() : AttackStage({kMini}, {kBig}, /*secondMini=*/true) {}
  } t;
  AttackStage::Press(t.mini2);
  t.Frames(42);  // the only Mini leaves through the second button
  EXPECT_EQ(t.Launches().size(), 1u);
  AttackStage::Press(t.mini);
  t.Frames(60);
  EXPECT_EQ(t.Launches().size(), 1u);
  EXPECT_EQ(t.mini->countText->text, "0");
}

TEST(AttackRules, NoArmyLosesDuringThePhaseLoad) {
  AttackStage s({}, {kMini, kBig});
  // Raised inside onStartEnding, after the enemies were placed.
  EXPECT_EQ(s.trace.Only({"onStartEnding", "onSpawnCharacter", "onGameOvered"}),
            (std::vector<std::string>{"onStartEnding", "onSpawnCharacter", "onSpawnCharacter", "onGameOvered"}));
  EXPECT_EQ(s.mini->countText->text, "0");
  EXPECT_EQ(s.big->countText->text, "0");
  EXPECT_FALSE(s.mini->button->interactable);
  EXPECT_FALSE(s.big->button->interactable);
  EXPECT_TRUE(s.attackUI->sceneObject()->activeSelf()) << "the panel stays, every button disabled";
  EXPECT_TRUE(s.movement->isFinished);
  s.Frames(5);
  EXPECT_EQ(s.trace.Count("onGameOvered"), 1);
}

TEST(AttackRules, AFlightLandsItsFigureAtTheEndPointAndTakesItsPoints) {
  AttackStage s({kBig, kMini}, {kMini});
  AttackStage::Press(s.big);
  s.Frames(21);  // released in this frame; it has flown one frame already
  std::vector<SpawnEffectComponent*> flights = s.Flights();
  ASSERT_EQ(flights.size(), 1u);
  SpawnEffectComponent* flight = flights[0];
  const engine::Vec3 end = flight->endPos;
  EXPECT_NEAR(glm::distance(flight->startPos, engine::Vec3(0, 0.01f, -2)), 0.0f, 1e-5f);
  EXPECT_GE(end.x, -4.0f);
  EXPECT_LE(end.x, 4.0f);
  EXPECT_GE(end.z, 1.0f);
  EXPECT_LE(end.z, 5.0f);
  EXPECT_EQ(end.y, 0.0f);
  EXPECT_NEAR(glm::distance(flight->middlePos, (flight->startPos + end) * 0.5f + engine::Vec3(0, 5, 0)), 0.0f, 1e-5f);
  AttackStage::LetGo(s.big);
  EXPECT_TRUE(s.Figures(true).empty());
  s.Frames(41);  // 42 frames of flight reach 0.7 s
  ASSERT_EQ(s.Figures(true).size(), 1u);
  CharacterComponent* landed = s.Figures(true)[0];
  EXPECT_EQ(landed->characterType, kBig);
  EXPECT_EQ(landed->owner->transform->position(), end);
  EXPECT_EQ(s.trace.Frames("onLostPoint").size(), 1u);
  EXPECT_EQ(s.trace.raises[s.trace.raises.size() - 1].name, "onRemovedEntity") << "the flight leaves play last";
  EXPECT_FALSE(flight->owner->gameObject->activeSelf());
  EXPECT_EQ(flight->owner->transform->localScale(), engine::Vec3(1.0f));  // its end size
  const auto lost = std::find_if(s.trace.raises.begin(), s.trace.raises.end(),
                                 [](const Trace::Raise& r) { return r.name == "onLostPoint"; });
  EXPECT_EQ(lost->args.at(0).integer, 3);
}

TEST(AttackRules, AFlightFollowsItsArcAndLandsWithinTheSpread) {
  AttackStage s(std::vector<CharacterType>(60, kMini), {kBig});  // one release a frame
  AttackStage::Press(s.mini);
  float widest = 0.0f, deepest = 0.0f;  // the farthest landing points from the spread's centre
  bool sawHighFlight = false;
  for (int frame = 0; frame < 70; ++frame) {
    s.Frame();
    for (SpawnEffectComponent* flight : s.Flights()) {
      const engine::Vec3 end = flight->endPos;
      // The hole is at (0, 0.01, -2); flights land 5 ahead of it, 4 to either side, 2 deep.
      EXPECT_LE(std::abs(end.x), 4.0f);
      EXPECT_LE(std::abs(end.z - 3.0f), 2.0f);
      widest = std::max(widest, std::abs(end.x));
      deepest = std::max(deepest, std::abs(end.z - 3.0f));
      const float t = flight->movementTimeCount / 0.7f;
      const engine::Vec3 at = flight->owner->transform->position();
      EXPECT_NEAR(glm::distance(at, battle::BezierPoint(flight->startPos, flight->middlePos, end, t)), 0.0f, 1e-4f);
      if (t > 0.4f && t < 0.6f && at.y > 2.0f) sawHighFlight = true;  // the arc peaks at 2.5
    }
  }
  EXPECT_EQ(s.Launches().size(), 60u);
  EXPECT_TRUE(sawHighFlight) << "flights rise on their arc";
  // Sixty uniform draws fill most of each range: x spans 4, z spans 2 either way.
  EXPECT_GT(widest, 3.0f);
  EXPECT_GT(deepest, 1.5f);
}

TEST(AttackRules, BothSidesEmptyInOnePassClears) {
  AttackStage s({kMini}, {kMini});
  AttackStage::Press(s.mini);
  s.Frames(42);  // the only figure is in the air: the reserve is empty, the field has no player
  ASSERT_EQ(s.Flights().size(), 1u);
  ASSERT_TRUE(s.Figures(true).empty());
  s.bus().onRemovedEntity(s.Figures(false).at(0)->owner);
  s.bus().onCharacterIsDeath();  // one pass finds no enemy and no player left
  EXPECT_EQ(s.trace.Only({"onGameCleared", "onGameOvered"}), (std::vector<std::string>{"onGameCleared"}));
}

TEST(AttackRules, TheLastEnemyDyingClearsAndFlightsInTheAirLandEmpty) {
  AttackStage s({kMini, kMini, kMini, kMini}, {kMini});
  AttackStage::Press(s.mini);
  s.Frames(22);  // two flights in the air (0.175 s apart)
  ASSERT_EQ(s.Flights().size(), 2u);
  CharacterComponent* enemy = s.Figures(false).at(0);
  enemy->currentHP = 0;
  s.bus().onAttackHitted(s.SpawnFigure(kMini, {0, 0, 30}, true)->owner, enemy->owner);
  EXPECT_EQ(s.trace.Only({"onGameCleared", "onGameOvered"}), (std::vector<std::string>{"onGameCleared"}));
  EXPECT_FALSE(s.attackUI->sceneObject()->activeSelf());
  const int playersBefore = static_cast<int>(s.Figures(true).size());
  // The button is still held when the panel goes, and never reports the let-go: nothing more
  // leaves the hole (no flight, no vibration), and the flights in the air finish.
  s.Frames(150);
  EXPECT_EQ(s.Launches().size(), 2u);
  EXPECT_EQ(s.mini->countText->text, "2") << "the reserve stays as it was";
  EXPECT_TRUE(s.Flights().empty()) << "the flights finish";
  EXPECT_EQ(static_cast<int>(s.Figures(true).size()), playersBefore) << "but land no figure";
  EXPECT_EQ(s.trace.Count("onLostPoint"), 0);
  EXPECT_EQ(s.trace.Count("onGameCleared"), 1);
}

TEST(AttackRules, TheLastFigureOnTheFieldDyingWithAnEmptyReserveLosesDespiteAFlight) {
  AttackStage s({kMini, kMini}, {kMini, kMini});
  AttackStage::Press(s.mini);
  // 0.35 s between releases: they leave in frames 21 and 42, the first lands in frame 62.
  s.Frames(62);
  ASSERT_EQ(s.mini->countText->text, "0");
  std::vector<CharacterComponent*> players = s.Figures(true);
  ASSERT_EQ(players.size(), 1u);
  ASSERT_EQ(s.Flights().size(), 1u);
  players[0]->currentHP = 0;
  s.bus().onAttackHitted(s.Figures(false).at(0)->owner, players[0]->owner);
  EXPECT_EQ(s.trace.Only({"onGameCleared", "onGameOvered"}), (std::vector<std::string>{"onGameOvered"}));
}

TEST(AttackRules, TwoEnemiesAtTheHoleInOnePassLoseOnce) {
  AttackStage s({kMini}, {kMini, kMini});
  for (CharacterComponent* e : s.Figures(false)) e->owner->transform->SetPosition({0, 0, -2.5f});
  s.Frame();
  EXPECT_EQ(s.trace.Count("onCharacterReachedHole"), 2);
  EXPECT_EQ(s.trace.Only({"onGameCleared", "onGameOvered"}), (std::vector<std::string>{"onGameOvered"}));
  EXPECT_TRUE(s.stat.isFinished);
  EXPECT_FALSE(s.attackUI->sceneObject()->activeSelf());
}

}  // namespace
