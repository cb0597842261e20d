// The scheduler: wiring and subscription order, the per-frame pass, and systems added or
// removed (also by a handler in the middle of a pass).
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/event_trace.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/master_system.hpp"

using namespace Mallow;

namespace {

using Log = std::vector<std::string>;

// The developer log's error lines while it lives.
struct LogLines {
  // The sink captures this object's address, so it must stay where it is while it is installed.
  // Lines of other levels are dropped, and each text is copied because the view belongs to the
  // caller.
  LogLines() {
    engine::log::SetSink([this](engine::log::Level level, std::string_view text) {
      if (level == engine::log::Level::Error) lines.emplace_back(text);
    });
  }
  // Gives the log its default sink back before `lines` is destroyed.
  ~LogLines() { engine::log::ResetSink(); }
  std::vector<std::string> lines;
};

// A system that logs what happens to it; `update` makes it an IUpdateSystem.
class Logger : public AGameSystem {
 public:
  // Keeps a reference, so the log must outlive the system.
  Logger(std::string systemName, Log& into) : name(std::move(systemName)), log(into) {}
  void SetupEvents() override {
    log.push_back(name + ".SetupEvents");
    gameEvent->onGameStarted += [this] { log.push_back(name + ".onGameStarted"); };
    // Reads the store's count at the moment the handler runs, which shows whether the entity was
    // already filed or unfiled by then.
    gameEvent->onSpawnedEntity += [this](Entity*) {
      log.push_back(name + ".spawned filed=" + std::to_string(entityManager->GetEntityNumbers<FallItemComponentGroup>()));
    };
    gameEvent->onRemovedEntity += [this](Entity*) {
      log.push_back(name + ".removed filed=" + std::to_string(entityManager->GetEntityNumbers<FallItemComponentGroup>()));
    };
  }
  void OnDestroy() override { log.push_back(name + ".OnDestroy"); }
  std::string name;
  Log& log;
};

class Updater : public Logger, public IUpdateSystem {
 public:
  using Logger::Logger;
  void OnUpdate(float dt) override {
    // Four characters of to_string are enough here: 0.25 becomes "0.250000" and is cut to "0.25".
    log.push_back(name + ".OnUpdate " + std::to_string(dt).substr(0, 4));
    // The line above is logged first, so an update whose hook throws still appears in the log. A
    // test that sets no hook leaves the function empty, and calling that would throw.
    if (onUpdate) onUpdate();
  }
  std::function<void()> onUpdate;
};

// Needs `steps` calls of OnPreUpdate before it reports that it is finished. StartPreUpdate refills
// the counter, so every pass begins anew, and with 0 steps it is finished before the first call.
class LongPre : public Logger, public IPreUpdateSystem {
 public:
  LongPre(std::string n, Log& l, int stepCount) : Logger(std::move(n), l), steps(stepCount) {}
  void StartPreUpdate() override {
    left = steps;
    log.push_back(name + ".StartPreUpdate");
  }
  void OnPreUpdate(float dt) override {
    --left;
    log.push_back(name + ".OnPreUpdate " + std::to_string(dt).substr(0, 4));
  }
  bool IsFinishedPreUpdate() override { return left <= 0; }
  int steps, left = 0;
};

// The post-update twin of LongPre. It also logs OnLateUpdate, so a pass that called it would show
// up as an extra line in the expected logs.
class LongPost : public Logger, public IPostUpdateSystem, public ILateUpdateSystem {
 public:
  LongPost(std::string n, Log& l, int stepCount) : Logger(std::move(n), l), steps(stepCount) {}
  void StarPostUpdate() override {
    left = steps;
    log.push_back(name + ".StarPostUpdate");
  }
  void OnPostUpdate(float) override {
    --left;
    log.push_back(name + ".OnPostUpdate");
  }
  bool IsFinishedPostUpdate() override { return left <= 0; }
  void OnLateUpdate(float) override { log.push_back(name + ".OnLateUpdate"); }
  int steps, left = 0;
};

// Records what the scheduler had wired when this system's SetupEvents ran.
class WiringProbe : public AGameSystem {
 public:
  explicit WiringProbe(const AGameSystem* after) : next(after) {}
  void SetupEvents() override {
    wiredAtSetup = gameEvent && gameFunction && entityManager && gameStat && masterSystem;
    // Peeks at a system further down the list: its gameEvent is still null if the scheduler has
    // not come to it yet.
    nextWiredAtSetup = next && next->gameEvent;
  }
  const AGameSystem* next;
  // Both flags start at the value that fails the test, so a SetupEvents that never ran cannot pass
  // for a good result.
  bool wiredAtSetup = false, nextWiredAtSetup = true;
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { ECSDefinition::Init(); }

  // Ownership goes into `systems` and from there to the scheduler in Build. The returned pointer
  // stays usable for as long as that scheduler lives.
  template <class S, class... A>
  S* Add(A&&... args) {
    auto s = std::make_unique<S>(std::forward<A>(args)...);
    S* raw = s.get();
    systems.push_back(std::move(s));
    return raw;
  }
  // Takes the whole list away from `systems`. On a repeated call the new scheduler is complete
  // before the assignment destroys the old one.
  void Build() { master = std::make_unique<MasterSystem>(&stat, std::move(systems)); }

  // Adds to the one shared figure object, so a test calls it once. The FallItemComponent is what
  // places the entity in FallItemComponentGroup and makes the filed count 1.
  Entity* Figure() {
    auto* ec = figure.AddBehaviour<EntityComponent>();
    ec->Add<FallItemComponent>();
    return ec->ToEntity();
  }

  engine::Runtime runtime;
  engine::SceneObject figure{"figure"};
  GameStat stat;
  // Declared before the systems and the scheduler, so it is destroyed after them and their
  // references to it hold to the end.
  Log log;
  std::vector<std::unique_ptr<AGameSystem>> systems;
  std::unique_ptr<MasterSystem> master;
};

}  // namespace

TEST_F(SchedulerTest, WiresEachSystemAndLetsItSubscribeInListOrder) {
  // Built first so that the probe can point at it, but put in the list after the probe.
  auto later = std::make_unique<Logger>("later", log);
  auto* probe = Add<WiringProbe>(later.get());
  systems.push_back(std::move(later));
  Build();
  EXPECT_TRUE(probe->wiredAtSetup);
  EXPECT_FALSE(probe->nextWiredAtSetup) << "a later system is wired only after this SetupEvents";
  for (AGameSystem* s : master->systems()) {
    EXPECT_EQ(s->masterSystem, master.get());
    EXPECT_EQ(s->gameEvent, master->gameEvent());
    EXPECT_EQ(s->gameFunction, master->gameFunction());
    EXPECT_EQ(s->entityManager, master->entityManager());
    EXPECT_EQ(s->gameStat, &stat);
  }
}

TEST_F(SchedulerTest, HandlersRunStoreFirstThenSystemsInListOrder) {
  Add<Logger>("touch", log);
  Add<Updater>("hole", log);
  Add<Logger>("pool", log);
  Build();
  master->gameEvent()->onGameStarted += [&] { log.push_back("main.onGameStarted"); };
  // Drops the SetupEvents lines written during Build.
  log.clear();

  Entity* e = Figure();
  master->gameEvent()->onSpawnedEntity(e);
  master->gameEvent()->onGameStarted();
  master->gameEvent()->onRemovedEntity(e);
  // filed=1 on every spawn line and filed=0 on every removal line show that the store's own
  // handler runs ahead of all systems, for both events. The handler added after Build comes last.
  EXPECT_EQ(log, (Log{"touch.spawned filed=1", "hole.spawned filed=1", "pool.spawned filed=1",
                      "touch.onGameStarted", "hole.onGameStarted", "pool.onGameStarted", "main.onGameStarted",
                      "touch.removed filed=0", "hole.removed filed=0", "pool.removed filed=0"}));
}

TEST_F(SchedulerTest, OneFrameRunsPreUpdatesUpdatesAndPostUpdatesInListOrder) {
  Add<LongPre>("pre2", log, 2);
  Add<Updater>("a", log);
  Add<Logger>("plain", log);  // no update interface: wired, subscribed, never updated
  Add<LongPre>("pre0", log, 0);
  Add<Updater>("b", log);
  Add<LongPost>("post1", log, 1);
  Build();
  // Each list holds the systems that implement its interface: a and b here, the two LongPre
  // systems next, and post1 in the last.
  EXPECT_EQ(master->updateSystems().size(), 2u);
  EXPECT_EQ(master->preUpdateSystems().size(), 2u);
  EXPECT_EQ(master->postUpdateSystems().size(), 1u);
  log.clear();

  master->OnUpdate(0.25f);
  // One frame carries each pre-update to its end before the next one starts: pre2 takes both of
  // its steps at once, each with the full 0.25.
  EXPECT_EQ(log, (Log{"pre2.StartPreUpdate", "pre2.OnPreUpdate 0.25", "pre2.OnPreUpdate 0.25",
                      "pre0.StartPreUpdate",  // finished at once: no OnPreUpdate
                      "a.OnUpdate 0.25", "b.OnUpdate 0.25", "post1.StarPostUpdate", "post1.OnPostUpdate"}));
}

TEST_F(SchedulerTest, AnEventRaisedInAnUpdateIsHandledByLaterSystemsFirst) {
  auto* a = Add<Updater>("a", log);
  Add<Updater>("b", log);
  Build();
  // The raise happens inside a's update, so b handles the event before its own update of the same
  // frame.
  a->onUpdate = [&] { master->gameEvent()->onGameStarted(); };
  log.clear();
  master->OnUpdate(0.5f);
  EXPECT_EQ(log, (Log{"a.OnUpdate 0.50", "a.onGameStarted", "b.onGameStarted", "b.OnUpdate 0.50"}));
}

TEST_F(SchedulerTest, RemovingASystemMidPassChangesTheRestOfThatPass) {
  struct Case {
    const char* name;
    int removed;  // index in a, b, c, d of the system that b's update removes (through a handler)
    Log firstFrame;
    Log nextFrame;
  };
  // The results fit a walk by index over the live list. When b, at index 1, removes itself or a,
  // the rest moves up one place and c lands on index 1; the walk goes on at index 2 with d, so c
  // misses that frame only. Removing c or d skips nobody else.
  const Case cases[] = {
      {"itself", 1, {"a", "b", "d"}, {"a", "c", "d"}},
      {"a later one", 2, {"a", "b", "d"}, {"a", "b", "d"}},
      {"an earlier one", 0, {"a", "b", "d"}, {"b", "c", "d"}},
      {"the last one", 3, {"a", "b", "c"}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log updates;
    std::vector<Updater*> u;
    for (const char* n : {"a", "b", "c", "d"}) u.push_back(Add<Updater>(n, log));
    Build();
    for (Updater* s : u) s->onUpdate = [&updates, s] { updates.push_back(s->name); };
    AGameSystem* victim = u[static_cast<std::size_t>(c.removed)];
    master->gameEvent()->onTransferPhase += [&] { master->RemoveSystem(victim); };
    // In the first case b takes itself out while this very function runs. That works because a
    // removed system is kept alive, which also makes the assignment to u[1] after the frame valid.
    u[1]->onUpdate = [&] {
      updates.push_back("b");
      master->gameEvent()->onTransferPhase();
    };
    master->OnUpdate(1.0f);
    EXPECT_EQ(updates, c.firstFrame);
    updates.clear();
    // Without the raise, so the second frame shows the settled order and removes nothing more.
    u[1]->onUpdate = [&] { updates.push_back("b"); };
    master->OnUpdate(1.0f);
    EXPECT_EQ(updates, c.nextFrame);
    EXPECT_EQ(master->systems().size(), 3u);
    // Build has moved the vector's contents away; clearing it gives the next case a list known to
    // be empty.
    systems.clear();
  }
}

// RemoveSystem ends a system's updates but leaves its subscriptions and the post-update list
// alone, so both b and post still answer onGameStarted.
TEST_F(SchedulerTest, ARemovedSystemKeepsHandlingItsEvents) {
  Add<Updater>("a", log);
  auto* b = Add<Updater>("b", log);
  Add<LongPost>("post", log, 0);
  Build();
  auto* post = master->systems()[2];
  master->RemoveSystem(b);
  master->RemoveSystem(post);
  EXPECT_EQ(master->postUpdateSystems().size(), 1u) << "the post-update list is left as it was";
  log.clear();
  master->OnUpdate(1.0f);
  master->gameEvent()->onGameStarted();
  EXPECT_EQ(log, (Log{"a.OnUpdate 1.00", "post.StarPostUpdate", "a.onGameStarted", "b.onGameStarted",
                      "post.onGameStarted"}));
}

TEST_F(SchedulerTest, RemovingAnAbsentSystemChangesNothing) {
  Add<Updater>("a", log);
  Add<Logger>("b", log);
  Build();
  Updater stranger("stranger", log);
  // Copied out, since systems() shows the scheduler's current list and would change along with it.
  const std::vector<AGameSystem*> before(master->systems().begin(), master->systems().end());
  master->RemoveSystem(&stranger);
  master->RemoveSystem(nullptr);
  EXPECT_EQ(std::vector<AGameSystem*>(master->systems().begin(), master->systems().end()), before);
  EXPECT_EQ(master->updateSystems().size(), 1u);
}

TEST_F(SchedulerTest, AnAddedSystemIsScheduledButNotWired) {
  Add<Updater>("a", log);
  Build();
  auto added = std::make_unique<Updater>("late", log);
  Updater* late = added.get();
  master->AddSystem(std::move(added));
  EXPECT_EQ(master->systems().size(), 2u);
  // AddSystem sets no pointers and SetupEvents is not called. Updater manages because its update
  // uses neither the bus nor the store; a system that does needs them set some other way first.
  EXPECT_EQ(late->gameEvent, nullptr);
  log.clear();
  master->OnUpdate(1.0f);
  EXPECT_EQ(log, (Log{"a.OnUpdate 1.00", "late.OnUpdate 1.00"}));
}

TEST_F(SchedulerTest, AThrowingUpdateEndsThatFramesPass) {
  auto* a = Add<Updater>("a", log);
  Add<Updater>("b", log);
  Build();
  bool throws = true;
  a->onUpdate = [&] {
    if (throws) throw std::runtime_error("boom");
  };
  log.clear();
  LogLines errors;
  master->OnUpdate(1.0f);
  // The same fault a second time: a is tried again, yet no second error line is written.
  master->OnUpdate(2.0f);
  EXPECT_EQ(log, (Log{"a.OnUpdate 1.00", "a.OnUpdate 2.00"})) << "b waits for a frame in which a does not throw";
  ASSERT_EQ(errors.lines.size(), 1u) << "one line per distinct fault";
  EXPECT_NE(errors.lines[0].find("OnUpdate of"), std::string::npos) << errors.lines[0];
  // The message gives the system's type, not the instance name "a".
  EXPECT_NE(errors.lines[0].find("Updater"), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[0].find("boom"), std::string::npos) << errors.lines[0];
  throws = false;
  log.clear();
  // Once a stops throwing the pass reaches b again, so a failure does not put a system out of
  // action for good.
  master->OnUpdate(3.0f);
  EXPECT_EQ(log, (Log{"a.OnUpdate 3.00", "b.OnUpdate 3.00"}));
}

TEST_F(SchedulerTest, DestructorDestroysScheduledSystemsAndEmptiesTheStore) {
  Add<Logger>("a", log);
  auto* b = Add<Updater>("b", log);
  Add<Logger>("c", log);
  Build();
  // Files one entity so that emptying the store makes a difference that can be checked.
  master->gameEvent()->onSpawnedEntity(Figure());
  master->RemoveSystem(b);
  log.clear();
  master->Destructor();
  // b was removed earlier, so it gets no OnDestroy; only systems still in the list do.
  EXPECT_EQ(log, (Log{"a.OnDestroy", "c.OnDestroy"}));
  EXPECT_TRUE(master->systems().empty());
  EXPECT_EQ(master->entityManager()->GetEntityNumbers<FallItemComponentGroup>(), 0);
  EXPECT_EQ(master->gameEvent(), nullptr);
  master->OnUpdate(1.0f);  // nothing left to run
  // Still the two OnDestroy lines: an update after Destructor runs nothing.
  EXPECT_EQ(log.size(), 2u);
}

// Subscribes to the bus and to a binding that outlives the scheduler, as a system does to a
// panel's button.
class ButtonUser : public AGameSystem {
 public:
  // Both references must outlive the system, because its handlers use them and its end takes a
  // handler out of the button.
  ButtonUser(engine::Multicast<>& binding, int& count) : button(binding), clicks(count) {}
  void SetupEvents() override {
    // Subscribe, unlike a bare +=, records the subscription with the system, so it can be taken
    // back later.
    Subscribe(button, [this] { ++clicks; });
    Subscribe(gameEvent->onGameStarted, [this] { ++clicks; });
  }
  engine::Multicast<>& button;
  int& clicks;
};

TEST_F(SchedulerTest, ADestroyedSystemLeavesNoHandlerBehind) {
  engine::Multicast<> button;  // a UI binding: lives in the scene, not in the scheduler
  int clicks = 0;
  auto* user = Add<ButtonUser>(button, clicks);
  Build();
  button();
  master->gameEvent()->onGameStarted();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(user->subscriptionCount(), 2u);

  // Dropping its subscriptions by hand takes both handlers out; the scheduler going does too.
  user->DropSubscriptions();
  button();
  master->gameEvent()->onGameStarted();
  EXPECT_EQ(clicks, 2);
  systems.push_back(std::make_unique<ButtonUser>(button, clicks));
  Build();  // the first scheduler and its system are destroyed here
  // Only the second user's handler: the first user had dropped its own before it was destroyed.
  EXPECT_EQ(button.Count(), 1u);
  // The button is local to this test while the scheduler is a fixture member that would live
  // longer, so it has to go first, while there is still a button to unsubscribe from.
  master.reset();
  EXPECT_TRUE(button.Empty());
  button();  // would call into the freed system if its handler were left
  EXPECT_EQ(clicks, 2);
}

TEST_F(SchedulerTest, ANullSystemIsRefused) {
  Add<Logger>("a", log);
  systems.push_back(nullptr);
  // The constructor throws before the assignment in Build, so `master` stays null.
  EXPECT_THROW(Build(), std::invalid_argument);
}

TEST(SchedulerRuns, EachBusReportsToTheTraceOfItsOwnRun) {
  struct Names : EventObserver {
    void OnEventRaised(std::string_view name, std::span<const TraceArg>) override { names.emplace_back(name); }
    std::vector<std::string> names;
  } seen;
  ECSDefinition::Init();
  engine::Runtime first;
  engine::Runtime second;  // made last: the current run
  GameStat stat;
  MasterSystem ofFirst(&stat, {}, &first);
  // With no run given, the scheduler takes the current one, here the runtime made last.
  MasterSystem ofSecond(&stat, {});  // the current run's
  // Only the first run is observed, so the second scheduler's onGameStarted must not reach `seen`.
  EventTrace::Of(first).SetObserver(&seen);
  ofFirst.gameEvent()->onMoveStart();
  ofSecond.gameEvent()->onGameStarted();
  EXPECT_EQ(seen.names, Log{"onMoveStart"});
  EXPECT_EQ(EventTrace::Of(second).observer(), nullptr);
  GameEvent ofNoRun;
  ofNoRun.onGameCleared();
  EXPECT_EQ(seen.names, Log{"onMoveStart"}) << "a bus of no run is never traced";
  // Takes the local observer off again before the objects of this test go.
  EventTrace::Of(first).SetObserver(nullptr);
}
