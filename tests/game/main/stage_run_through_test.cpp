// A whole stage played through the input layer, as a person would: press start, steer the hole
// over the figures, wait out the countdown, release the army in the attack phase, and take the
// end panel's button to the next stage.
#include <string>

#include "engine/core/time.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"  // before button.hpp, whose OnCloned needs it
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"
#include "tests/game/main/stage_run.hpp"

namespace {

using namespace sinkhole::test::main;

using engine::PointerEvent;
using engine::Vec2;

class StageRunThroughTest : public StageRun {
 protected:
  Vec2 Center(engine::Button* button) {
    const engine::Rect r = button->sceneObject()->GetBehaviour<engine::RectTransform>()->pixelRect();
    return Vec2(r.centerX(), r.centerY());
  }
  void Click(engine::Button* button) {
    const Vec2 p = Center(button);
    services.input.Push(PointerEvent::MouseMove(p));
    services.input.Push(PointerEvent::MouseDown(0, p));
    Frame();
    services.input.Push(PointerEvent::MouseUp(0, p));
    Frame();
  }
};

TEST_F(StageRunThroughTest, CollectAttackEndAndTheNextStage) {
  Mallow::GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& stat = main->gameStat;
  Click(stat.upgradeUI->startButton);
  ASSERT_TRUE(stat.isStarted) << "the start button reached the upgrade panel";

  // Steer straight up the field and stop under each figure of its middle line in turn, long
  // enough for the figure to drop through the opening.
  const Vec2 anchor(270.0f, 420.0f);
  for (const float z : {5.0f, 10.0f}) {
    services.input.Push(PointerEvent::MouseMove(anchor));
    services.input.Push(PointerEvent::MouseDown(0, anchor));
    Frame();
    services.input.Push(PointerEvent::MouseMove(anchor + Vec2(0.0f, 60.0f)));
    EXPECT_TRUE(RunUntil([&] { return stat.holeTransform->position().z >= z; }, 300));
    services.input.Push(PointerEvent::MouseUp(0, anchor + Vec2(0.0f, 60.0f)));
    for (int i = 0; i < 90; ++i) Frame();
  }
  EXPECT_GT(recorder.Count("onFallItemReceived"), 0) << "figures fell through the opening into the receiver";

  // The countdown ends the collect phase; the attack phase follows its load and fade-in.
  ASSERT_TRUE(RunUntil([&] { return stat.currentPhase == Mallow::GamePhase::Attack; }, 3000));
  const int army = static_cast<int>(stat.getCharacterTypes.size());
  EXPECT_GT(army, 0) << "figures fell through the opening into the receiver";
  EXPECT_EQ(recorder.Count("onFallItemReceived"), army);
  EXPECT_EQ(recorder.Count("onStartEnding"), 1);

  // Hold each attack button with figures left until its count runs out or the stage ends.
  for (AttackButton* b : stat.attackUI->attackButtons) {
    if (stat.isFinished || b->countText->text == "0") continue;
    const Vec2 p = Center(b->button);
    services.input.Push(PointerEvent::MouseMove(p));
    services.input.Push(PointerEvent::MouseDown(0, p));
    RunUntil([&] { return b->countText->text == "0" || stat.isFinished; }, 600);
    services.input.Push(PointerEvent::MouseUp(0, p));
    Frame();
  }
  ASSERT_TRUE(RunUntil([&] { return recorder.Count("onGameCleared") + recorder.Count("onGameOvered") > 0; }, 3000));
  const bool cleared = recorder.Count("onGameCleared") == 1;
  const Mallow::SaveData& save = Mallow::Singleton::instance->saveData;
  EXPECT_EQ(save.coin, cleared ? 100 : 50);
  EXPECT_EQ(save.stageLevel, cleared ? 1 : 0);
  // The store holds the record as the stage left it, in the stored form, field for field.
  EXPECT_EQ(StoredRecord(), std::string("{\"stageLevel\":") + (cleared ? "1" : "0") +
                                ",\"scaleLevel\":0,\"timerLevel\":0,\"pointLevel\":0,\"coin\":" +
                                (cleared ? "100" : "50") + "}");
  engine::Button* next = cleared ? stat.gameClearUI->nextButton.get() : stat.gameOverUI->continueButton.get();
  EXPECT_TRUE(next->sceneObject()->activeInHierarchy());

  Click(next);
  ASSERT_TRUE(RunUntil([&] { return recorder.Count("onGameStarted") == 2; }, 120)) << "the next stage boots";
  Mallow::GameMain* second = gameMain();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameStat.currentPhase, Mallow::GamePhase::Collect);
  EXPECT_TRUE(second->gameStat.upgradeUI->sceneObject()->activeSelf());
}

}  // namespace
