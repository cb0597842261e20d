// The event bus: order and repeats, handlers that change their own event mid-raise, re-entrant
// raises, and the trace observer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/game_event.hpp"

using namespace Mallow;

TEST(GameEventTest, HandlersRunInSubscriptionOrderAndRepeats) {
  GameEvent bus;
  bus.onMoveStart();  // nobody subscribed: nothing happens
  std::vector<int> seen;
  auto record = [&](int p) { seen.push_back(p); };
  bus.onGetPoint += record;
  bus.onGetPoint += [&](int p) { seen.push_back(-p); };
  // Adding the same lambda again is not merged with the first subscription, so it runs twice:
  // raising 3 records 3, then -3 from the handler in between, then 3 again.
  bus.onGetPoint += record;
  bus.onGetPoint(3);
  EXPECT_EQ(seen, (std::vector<int>{3, -3, 3}));
}

// A raise works through the handlers that were subscribed when it began. Clearing the event or
// adding to it from inside a handler takes effect only from the next raise.
TEST(GameEventTest, AHandlerThatEmptiesItsEventLetsTheRaiseFinish) {
  GameEvent bus;
  std::vector<std::string> seen;
  bus.onTransferPhase += [&] { seen.push_back("rules"); };
  bus.onTransferPhase += [&] {
    seen.push_back("main");
    // This removes the handler that is running right now, along with one that has not had its
    // turn. The running lambda still uses its captures on the next lines, so the bus must keep it
    // alive until the raise is over.
    bus.onTransferPhase.Clear();
    bus.onTransferPhase += [&] { seen.push_back("added during the raise"); };
  };
  bus.onTransferPhase += [&] { seen.push_back("after main"); };
  bus.onTransferPhase();
  // "after main" still runs although it was cleared, and the handler added meanwhile does not run
  // yet.
  EXPECT_EQ(seen, (std::vector<std::string>{"rules", "main", "after main"}));
  seen.clear();
  bus.onTransferPhase();
  EXPECT_EQ(seen, (std::vector<std::string>{"added during the raise"}));
  bus.onTransferPhase.Clear();
  bus.onTransferPhase();
  // The one entry comes from the raise before the last Clear; the raise after it adds nothing.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(bus.onTransferPhase.Empty());
}

// Nested raises go depth first: "over" is recorded before the outer raise moves on to "camera".
TEST(GameEventTest, ARaiseInsideAHandlerRunsToCompletionFirst) {
  GameEvent bus;
  std::vector<std::string> seen;
  bus.onStartEnding += [&] { seen.push_back("hole"); };
  bus.onStartEnding += [&] {
    seen.push_back("rules");
    bus.onGameOvered();
  };
  bus.onStartEnding += [&] { seen.push_back("camera"); };
  bus.onGameOvered += [&] { seen.push_back("over"); };
  bus.onStartEnding();
  EXPECT_EQ(seen, (std::vector<std::string>{"hole", "rules", "over", "camera"}));
}

namespace {
struct Recorder : EventObserver {
  struct Raise {
    std::string name;
    std::vector<TraceArg> args;
  };
  // Both parameters are views that need not outlast the call, so the name and the argument list
  // are copied into the record.
  void OnEventRaised(std::string_view name, std::span<const TraceArg> args) override {
    raises.push_back({std::string(name), {args.begin(), args.end()}});
  }
  std::vector<Raise> raises;
};
// Takes the observer off again on any way out of the block, so the trace is not left pointing at a
// recorder that is gone. The trace must outlive the scope.
struct TraceScope {
  TraceScope(EventTrace& t, EventObserver* o) : trace(t) { trace.SetObserver(o); }
  ~TraceScope() { trace.SetObserver(nullptr); }
  EventTrace& trace;
};
}  // namespace

TEST(GameEventTest, TheTraceSeesEveryRaiseWithItsNameAndArguments) {
  ECSDefinition::Init();
  EventTrace trace;
  GameEvent bus{trace};
  Recorder recorder;
  // A raise from inside a handler. The trace lists onGameStarted before onVribrate, so an event is
  // reported before its handlers run.
  bus.onGameStarted += [&] { bus.onVribrate(HapticsType::Light); };

  engine::SceneObject object("figure");
  auto* ec = object.AddBehaviour<EntityComponent>();
  auto* item = ec->Add<FallItemComponent>();
  Entity* entity = ec->ToEntity();

  bus.onGetPoint(1);  // before the observer: not seen
  {
    TraceScope scope(trace, &recorder);
    bus.onGameStarted();
    bus.onSpawnCharacter(CharacterType::Big, engine::Vec3(1, 2, 3), true);
    bus.onFallItemReceived(item);
    bus.onSpawnedEntity(entity);
    bus.onSpawnLevelUpEffect(UpgradeType::Timer);
    bus.onChangeBGMVolume(0.5f);
  }
  bus.onGetPoint(2);  // after: not seen

  // Six raises in the block plus the nested onVribrate make seven. ASSERT stops here on a
  // mismatch, because the checks below index into the list.
  ASSERT_EQ(recorder.raises.size(), 7u);
  std::vector<std::string> names;
  for (const auto& r : recorder.raises) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"onGameStarted", "onVribrate", "onSpawnCharacter", "onFallItemReceived",
                                             "onSpawnedEntity", "onSpawnLevelUpEffect", "onChangeBGMVolume"}));
  EXPECT_TRUE(recorder.raises[0].args.empty());
  const auto& vibrate = recorder.raises[1].args.at(0);
  // An enum argument carries both its name as text and its underlying value as an integer.
  EXPECT_EQ(vibrate.kind, TraceArg::Kind::Enum);
  EXPECT_EQ(vibrate.text, "Light");
  EXPECT_EQ(vibrate.integer, 1519);

  const auto& spawn = recorder.raises[2].args;
  ASSERT_EQ(spawn.size(), 3u);
  EXPECT_EQ(spawn[0].text, "Big");
  EXPECT_EQ(spawn[1].kind, TraceArg::Kind::Vec3);
  EXPECT_EQ(spawn[1].vector, engine::Vec3(1, 2, 3));
  // A bool travels in the integer field, so true reads back as 1.
  EXPECT_EQ(spawn[2].kind, TraceArg::Kind::Bool);
  EXPECT_EQ(spawn[2].integer, 1);

  // A component argument gives three things at once: its type name as text, its own pointer, and
  // the entity it is part of.
  const auto& received = recorder.raises[3].args.at(0);
  EXPECT_EQ(received.kind, TraceArg::Kind::Object);
  EXPECT_EQ(received.text, "FallItemComponent");
  EXPECT_EQ(received.object, item);
  EXPECT_EQ(received.entity, entity) << "a component names the entity it belongs to";
  EXPECT_EQ(recorder.raises[4].args.at(0).entity, entity);
  EXPECT_EQ(recorder.raises[5].args.at(0).text, "Timer");
  EXPECT_EQ(recorder.raises[6].args.at(0).kind, TraceArg::Kind::Float);
  // 0.5 is exact in binary, so widening the float to a double loses nothing.
  EXPECT_DOUBLE_EQ(recorder.raises[6].args.at(0).number, 0.5);
}

// The names are what traces, recorded runs and their readers match on, so they are pinned here
// as text: a name changed in the header and at every raise still fails this table. The bus is
// its 45 events of one size in declaration order (the header's static_assert holds the size),
// and each event's name is read from its place without naming the field.
TEST(GameEventTest, TheBusHasItsFortyFiveEventsUnderTheirTraceNamesInOrder) {
  const std::vector<std::string> expected = {
      "onHoleMoved", "onGetPoint", "onLostPoint", "onHoleScaleLevelUp", "onHoleTimerLevelUp",
      "onHolePointLevelUp", "onFinishedLimitTime", "onFallItemEnteredHole", "onFallItemReceived",
      "onSpawnGetItemEffect", "onSpawnLevelUpEffect", "onCameraZoomOut", "onMoveStart",
      "onAttackHitted", "onTriggerEntity", "onCollisionEntity", "onCharacterIsDeath", "onSpawnCharacter",
      "onCharacterReachedHole", "onRemovedSpawnCharacterEffect",
      "onGameStarted", "onFinishedCollectPhase", "onTransferPhase", "onStartEnding", "onAttackPhaseStarted",
      "onGameCleared", "onGameOvered",
      "onSpawnedEntity", "onRemovedEntity", "onFinishedPreload", "onRemoveGameObject",
      "onUpdateInstancingDeltaTime", "onPlayInstancingAnimation", "onChangeSoundFXVolume", "onChangeBGMVolume",
      "onChangeAmbientSoundVolume", "onVribrate",
      "onEnableTounch", "onOneTouchBegin", "onOneTouchMove", "onOneTouchStayed", "onOneTouchEnded",
      "onDoubleTouch", "onLongTouchBegin", "onOneTouchCanceled"};
  // The loop below runs to kEventCount, so an event added to the bus without a row in this table
  // stops the test here.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(GameEvent::kEventCount));
  GameEvent bus;
  // The walk starts at the first declared event and moves on by sizeof(Event<>) each time, so i =
  // 2 lands on onLostPoint. It depends on onHoleMoved staying first and on the events lying next
  // to each other with nothing between them.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&bus.onHoleMoved);
  std::vector<std::string> names;
  for (int i = 0; i < GameEvent::kEventCount; ++i)
    names.emplace_back(reinterpret_cast<const Event<>*>(bytes + static_cast<std::size_t>(i) * sizeof(Event<>))->name());
  EXPECT_EQ(names, expected);
}
