// A whole stage's steady frames allocate nothing of our own: the collect phase while the hole
// is steered (its opening rebuilt every frame) and the attack phase while the enemies march and
// while the army is released, flies and lands. The libraries' allocations (Clipper, GLU, Bullet) are counted apart and not judged
// here. This program links the allocation counter, which files each allocation by its caller.
//
// The physics step is counted apart (Bullet's own allocations inside it are the library's): a
// rebuilt ground cell is built into the shape and arrays it held before, so it makes nothing of
// ours either.
#include <string>

#include "engine/input/pointer_event.hpp"
#include "engine/ui/graphic.hpp"  // before button.hpp, whose OnCloned needs it
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/battle/character_component.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/events/event_trace.hpp"
#include "tests/game/main/stage_run.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using namespace sinkhole::test::main;

using engine::PointerEvent;
using engine::Vec2;
using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

struct Tally {
  Allocations outside, physics;
};

class SteadyFrameAllocTest : public StageRun {
 protected:
  SteadyFrameAllocTest() {
    // Last of the UI stage: the physics step begins; after the Physics stage's own hook: it ended.
    loop.AddHook(engine::FrameStage::UI, [this](float) { stepStart_ = AllocationTally(); });
    loop.AddHook(engine::FrameStage::Physics, [this](float) { inStep_ += AllocationTally() - stepStart_; });
  }
  // `frames` frames with the recorder off (it keeps a string per raise), counted.
  template <class PerFrame>
  Tally Count(int frames, PerFrame perFrame) {
    Mallow::EventTrace::Of(loop.runtime()).SetObserver(nullptr);
    inStep_ = {};
    const Allocations before = AllocationTally();
    for (int i = 0; i < frames; ++i) {
      perFrame(i);
      Frame();
    }
    const Allocations made = AllocationTally() - before;
    Mallow::EventTrace::Of(loop.runtime()).SetObserver(&recorder);
    return Tally{made - inStep_, inStep_};
  }

 private:
  Allocations stepStart_, inStep_;
};

TEST_F(SteadyFrameAllocTest, SteeringAndFightingAllocateNothingOfOurOwn) {
  Mallow::GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  Mallow::GameStat& stat = main->gameStat;
  stat.upgradeUI->startButton->onClick();
  ASSERT_TRUE(stat.isStarted);

  // Held down and dragged left and right of the anchor: the hole sweeps across the near field,
  // short of the figures (the first stands 5 units ahead), so nothing falls meanwhile.
  const Vec2 anchor(270.0f, 420.0f);
  services.input.Push(PointerEvent::MouseMove(anchor));
  services.input.Push(PointerEvent::MouseDown(0, anchor));
  auto steer = [&](int i) {
    const float dx = (i / 40) % 2 == 0 ? 60.0f : -60.0f;
    services.input.Push(PointerEvent::MouseMove(anchor + Vec2(dx, static_cast<float>(i % 2) * 0.5f)));
  };
  Count(80, steer);  // warm-up: buffers reach their size
  // The first drag's hint record is written by the store's worker thread, whose allocations the
  // process-wide count would take for the frames': written before they are counted.
  store.Flush();
  const float zBefore = stat.holeTransform->position().z;
  const Tally collect = Count(240, steer);
  EXPECT_EQ(collect.outside.own, 0u) << "our allocations in 240 steered collect frames, the physics step aside";
  EXPECT_EQ(collect.physics.own, 0u) << "our allocations in the physics step of 240 steered frames";
  EXPECT_GT(collect.physics.libraries, 0u) << "the ground was rebuilt";
  EXPECT_NEAR(stat.holeTransform->position().z, zBefore, 0.5f);
  EXPECT_EQ(recorder.Count("onFallItemReceived"), 0) << "the sweep stayed short of the figures";
  services.input.Push(PointerEvent::MouseUp(0, anchor));
  Frame();

  // The countdown ends the phase at once, with an army of a dozen Minis (as if collected); the
  // enemies march on the hole.
  constexpr int kArmy = 12;
  stat.getCharacterTypes.assign(kArmy, Mallow::CharacterType::Mini);
  stat.holeComponent->collectPeriod = 0.0f;
  ASSERT_TRUE(RunUntil([&] { return stat.currentPhase == Mallow::GamePhase::Attack; }, 3000));
  Count(30, [](int) {});  // warm-up
  ASSERT_FALSE(stat.isFinished) << "the enemies are still on their way";
  const Tally marching = Count(60, [](int) {});
  EXPECT_EQ(marching.outside.own + marching.physics.own, 0u) << "our allocations in 60 attack frames";

  // The whole army is released: every flight and every fighter that lands is one the pool
  // made behind the phase change's fade, used for the first time in these frames.
  AttackButton* mini = nullptr;
  for (AttackButton* b : stat.attackUI->attackButtons)
    if (b->characterType == Mallow::CharacterType::Mini) mini = b;
  ASSERT_NE(mini, nullptr);
  auto fightersOnTheField = [&] {
    return main->masterSystem->entityManager()->Check<CharacterComponentGroup>(
        [](CharacterComponentGroup& g) { return g.data1 && g.data1->isPlayer && !g.data1->isDeath ? 1 : 0; });
  };
  ASSERT_EQ(fightersOnTheField(), 0);
  mini->OnButtonDown();
  const Tally releasing = Count(90, [](int) {});
  ASSERT_FALSE(stat.isFinished);
  EXPECT_EQ(fightersOnTheField(), kArmy) << "every figure left the hole and landed";
  // What may be left is the engine's lists of live things (renderers, animated figures, sound
  // voices) growing past the longest they have been, once each: never one per figure. Copying
  // the figures as they were released made about 150 per figure.
  EXPECT_LE(releasing.outside.own + releasing.physics.own, std::size_t{kArmy})
      << "our allocations in 90 frames that release and land the army (" << releasing.outside.own
      << " outside the physics step, " << releasing.physics.own << " in it)";
}

}  // namespace
