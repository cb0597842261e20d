// The trace's JSON lines: each argument kind, entity ids that stay put across raises and are
// new after a replacing load, and the lines a bus raise writes to the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/main/event_trace_writer.hpp"
#include "game/events/game_event.hpp"

namespace {

using Mallow::TraceArg;

// Rewinding is needed both to start from the first line and because a C stream must be
// repositioned between writing and reading. A line longer than 255 characters arrives in several
// pieces, which are joined here.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  return text;
}

class EventTraceWriterTest : public ::testing::Test {
 protected:
  EventTraceWriterTest() {
    Mallow::ECSDefinition::Init();
    scene = loop.scenes().CreateScene("GameScene");
  }
  // Detaches the observer while the loop still exists, since members are destroyed after this
  // body. This also covers a test that left its own local writer attached.
  ~EventTraceWriterTest() override {
    Mallow::EventTrace::Of(loop.runtime()).SetObserver(nullptr);
    if (file) std::fclose(file);
  }
  // The object belongs to the fixture's scene, so a replacing load ends the entity and its pointer
  // must not be used afterwards.
  Mallow::Entity* MakeEntity(const char* name) {
    return scene->CreateObject(name)->AddBehaviour<Mallow::EntityComponent>()->ToEntity();
  }

  engine::FrameLoop loop;
  engine::Scene* scene = nullptr;
  // May be null if no temporary file could be created, hence the check before closing; the file is
  // removed when it is closed.
  std::FILE* file = std::tmpfile();
};

TEST_F(EventTraceWriterTest, EveryArgumentKind) {
  // No file is needed, as Line returns the text instead of writing it.
  Mallow::EventTraceWriter writer(nullptr);
  Mallow::Entity* hole = MakeEntity("Hole");
  const TraceArg args[] = {
      Mallow::ToTraceArg(7),
      Mallow::ToTraceArg(0.1f),
      Mallow::ToTraceArg(true),
      Mallow::ToTraceArg(engine::Vec3(1.5f, 0.01f, -2.0f)),
      Mallow::ToTraceArg(Mallow::HapticsType::Success),
      Mallow::ToTraceArg(UpgradeType::Timer),
      Mallow::ToTraceArg(static_cast<const Mallow::Entity*>(hole)),
      Mallow::ToTraceArg(static_cast<const Mallow::Entity*>(nullptr)),
      Mallow::ToTraceArg(static_cast<const engine::SceneObject*>(hole->gameObject)),
  };
  // Floats print in short form, 0.1 and not the digits of its binary value, and a whole float
  // keeps its decimal, as in -2.0. A scene object carries no id, unlike an entity.
  EXPECT_EQ(writer.Line(12, "onTest", args),
            R"({"frame":12,"event":"onTest","args":[7,0.1,true,[1.5,0.01,-2.0],"Success","Timer",)"
            R"({"type":"Entity","name":"Hole","id":1},null,{"type":"SceneObject","name":"Hole"}]})");
  EXPECT_EQ(writer.Line(3, "onGameStarted", {}), R"({"frame":3,"event":"onGameStarted","args":[]})");
}

TEST_F(EventTraceWriterTest, EntityIdsStayAndAreNewAfterAReplacingLoad) {
  Mallow::EventTraceWriter writer(nullptr, &loop.scenes());
  // Kept out of every scene, so that it outlives the loads below.
  engine::SceneObject kept("Kept");
  Mallow::Entity* a = kept.AddBehaviour<Mallow::EntityComponent>()->ToEntity();
  Mallow::Entity* b = MakeEntity("B");
  // Returns the rest of the line after the id key, closing brackets included: a line ending in
  // "id":1}]} gives 1}]}.
  auto id = [&](Mallow::Entity* e) {
    const TraceArg arg = Mallow::ToTraceArg(static_cast<const Mallow::Entity*>(e));
    const std::string line = writer.Line(0, "e", {&arg, 1});
    return line.substr(line.find("\"id\":") + 5);
  };
  EXPECT_EQ(id(a), "1}]}");
  EXPECT_EQ(id(b), "2}]}");
  EXPECT_EQ(id(a), "1}]}");
  loop.scenes().Register("Attack", [](engine::Scene&) {});
  loop.scenes().LoadNow("Attack", engine::LoadSceneMode::Additive);
  EXPECT_EQ(id(a), "1}]}") << "an additive load keeps the stage's entities";
  // A replacing load ends every entity of the stage: an entity seen afterwards, even at an
  // address seen before, is a new one.
  loop.scenes().Register("GameScene", [](engine::Scene&) {});
  loop.scenes().LoadNow("GameScene");
  // Object a was never destroyed and keeps its address, yet it gets 3: the load dropped the known
  // entities but not the counter, which had reached 2.
  EXPECT_EQ(id(a), "3}]}") << "ids are never reused";
  writer.ForgetEntities();
  EXPECT_EQ(id(a), "4}]}");
}

TEST_F(EventTraceWriterTest, ABusRaiseWritesOneLineWithTheFrame) {
  Mallow::EventTraceWriter writer(file);
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(&writer);
  Mallow::GameEvent bus{Mallow::EventTrace::Of(loop.runtime())};
  int heard = 0;
  bus.onVribrate += [&](Mallow::HapticsType) { ++heard; };
  loop.Frame(1.0f / 60.0f);
  bus.onVribrate(Mallow::HapticsType::Light);
  bus.onMoveStart();  // no handler: traced all the same
  // The third raise comes after detaching and must leave no line, so the count below stays at 2.
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(nullptr);
  bus.onMoveStart();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(writer.lines(), 2);
  // No frame passes between the raises and this read, so both lines carry this same number.
  const std::string f = std::to_string(engine::Runtime::Current().time().frameCount);
  EXPECT_EQ(ReadAll(file), R"({"frame":)" + f + R"(,"event":"onVribrate","args":["Light"]})" "\n" +
                               R"({"frame":)" + f + R"(,"event":"onMoveStart","args":[]})" "\n");
}

}  // namespace
