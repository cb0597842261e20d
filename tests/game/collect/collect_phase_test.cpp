// The collect phase end to end on the real physics, headless, with the game's touch gestures,
// pool and rules: a scripted drag steers the hole
// under a field of figures, they drop through the opening onto the receiver, their points grow
// the hole, and the rules end the phase when the last one is received or when time runs out.
#include <limits>
#include <map>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/effect_components.hpp"
#include "game/frame/game_function.hpp"
#include "tests/game/collect/collect_stage.hpp"

namespace {

using namespace sinkhole::test::collect;

using Mallow::CharacterType;

class CollectPhase : public CollectStage {
 protected:
  CollectPhase() {
    holeData.defaultSpeed = 1.5f;  // a slow hole, so that every figure has time to drop
    holeData.intervalSpeed = 1.0f;
  }
  // Two rows of small figures straight ahead of the hole (world +z).
  void Field(float z0, float z1) {
    for (float z = z0; z <= z1 + 1e-3f; z += 1.0f)
      for (float x : {-0.3f, 0.3f}) AddFigure(CharacterType::Mini, {x, z});
  }
  void BootAndRecord() {
    BootAndStart(GameSystems());
    bus().onRemovedEntity += [this](Mallow::Entity* e) { log.push_back({"removed", e}); };
    bus().onFallItemReceived += [this](FallItemComponent* f) { log.push_back({"received", f->owner}); };
    bus().onTransferPhase += [this] {
      ++transfers;
      receivedAtTransfer = static_cast<int>(stat.getCharacterTypes.size());  // the rules record first
    };
    bus().onSpawnLevelUpEffect += [this](UpgradeType t) {
      if (t == UpgradeType::Scale) holeScreenAtStep = stat.mainCamera->WorldToScreenPoint(holePosition());
    };
  }
  // Finger down at the panel's middle, 30 pixels up in the next frame, held, lifted at `release`.
  void ScriptDrag(int release) {
    script.At(0, engine::PointerEvent::FingerDown(0, {270, 400}));
    script.At(1, engine::PointerEvent::FingerMove(0, {270, 430}));
    script.At(release, engine::PointerEvent::FingerUp(0, {270, 430}));
  }
  int Count(const std::string& what) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& e) { return e.first == what; }));
  }
  // Every figure is removed once and received once, its removal just before its reception.
  void ExpectEachReceivedOnceAfterItsRemoval() {
    std::map<Mallow::Entity*, int> received;
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i].first != "received") continue;
      ++received[log[i].second];
      ASSERT_GT(i, 0u);
      EXPECT_EQ(log[i - 1], std::make_pair(std::string("removed"), log[i].second));
    }
    for (const auto& [entity, n] : received) EXPECT_EQ(n, 1) << entity->gameObject->name();
  }

  std::vector<std::pair<std::string, Mallow::Entity*>> log;
  int transfers = 0;
  int receivedAtTransfer = -1;
  Vec3 holeScreenAtStep{-1.0f};
};

TEST_F(CollectPhase, TheHoleSwallowsTheFieldAndTheLastFigureEndsThePhase) {
  Field(2.0f, 7.0f);  // 12 figures of 1 point
  BootAndRecord();
  ScriptDrag(240);
  loop.RunUntil([&] { return transfers > 0; }, 420);

  EXPECT_EQ(Count("received"), 12);
  EXPECT_EQ(transfers, 1);
  EXPECT_EQ(receivedAtTransfer, 12);  // raised by the last reception, not by time
  ExpectEachReceivedOnceAfterItsRemoval();
  for (Mallow::EntityComponent* f : figures) EXPECT_FALSE(f->sceneObject()->activeSelf());
  EXPECT_EQ(stat.getCharacterTypes.size(), 12u);
  EXPECT_LT(System<HoleControlSystem>()->timeLimitCount, holeComponent->collectPeriod);

  // Ten points grew the hole one size; the last two fill the next gauge to 2 / 10.
  EXPECT_EQ(save().scaleLevel, 1);
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.5f);
  EXPECT_FLOAT_EQ(holeComponent->getGauge->fillAmount, 0.2f);
  // The rules' effects at the hole: "+2.0" labels (factor 1 plus one, times 1 point), and the
  // size-up 50 pixels above the hole's screen point at the step.
  std::vector<GetPointEffectComponent*> labels;
  std::vector<SizeUpEffectComponent*> sizeUps;
  for (auto* e : gamePlayUI->sceneObject()->GetBehavioursInChildren<Mallow::EntityComponent>(true)) {
    if (!e->owner) continue;
    if (auto* label = e->owner->GetComponent<GetPointEffectComponent>()) labels.push_back(label);
    if (auto* sizeUp = e->owner->GetComponent<SizeUpEffectComponent>()) sizeUps.push_back(sizeUp);
  }
  ASSERT_EQ(labels.size(), 12u);
  for (auto* label : labels) EXPECT_EQ(label->pointText->text, "+2.0");
  ASSERT_EQ(sizeUps.size(), 1u);
  const Vec3 at = sizeUps[0]->rootTransform->position();
  EXPECT_NEAR(at.x, holeScreenAtStep.x, 1e-3f);
  EXPECT_NEAR(at.y, holeScreenAtStep.y + 50.0f, 1e-3f);
}

TEST_F(CollectPhase, TimeEndsThePhaseWhenFiguresRemain) {
  holeData.defaultTimer = 3.0f;
  Field(2.0f, 3.0f);                     // 4 within reach
  AddFigure(CharacterType::Medium, {-9, -6});  // 2 out of the way
  AddFigure(CharacterType::Big, {9, -6});
  BootAndRecord();
  ScriptDrag(150);
  loop.RunUntil([&] { return transfers > 0; }, 400);

  EXPECT_EQ(transfers, 1);
  EXPECT_EQ(receivedAtTransfer, 4);
  EXPECT_NEAR(static_cast<double>(engine::Runtime::Current().time().frameCount), 3.0 * 60.0 + 1, 2);  // on the clock, after start
  EXPECT_EQ(holeComponent->countDownText->text, "0:00");
  // The two left on the ground were removed once each by the transfer, and are hidden when the
  // stage hides what the transfer removed (GameMain does it behind the fade-out).
  for (Mallow::EntityComponent* f : {figures[4], figures[5]})
    EXPECT_EQ(std::count(log.begin(), log.end(), std::make_pair(std::string("removed"), f->owner)), 1);
  EXPECT_EQ(master->gameFunction()->HideRemovedEntities(std::numeric_limits<std::size_t>::max()), 0u);
  for (Mallow::EntityComponent* f : {figures[4], figures[5]}) EXPECT_FALSE(f->sceneObject()->activeSelf());
  EXPECT_EQ(master->entityManager()->GetEntityNumbers<FallItemComponentGroup>(), 0);
  ExpectEachReceivedOnceAfterItsRemoval();
  EXPECT_EQ(stat.getCharacterTypes, std::vector<CharacterType>(4, CharacterType::Mini));
}

}  // namespace
