// The preload holder: the first Init waits at most one frame and reads the store; later ones
// skip everything; the save record's reads and writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/resources.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/frame/singleton.hpp"
#include "tests/support/temp_dir.hpp"

using namespace Mallow;
namespace fs = std::filesystem;

namespace {

// Empty on purpose: routines are started on a behaviour, and this one gives them an owner without
// adding any logic of its own.
struct Host : engine::Behaviour<Host> {};

class SingletonTest : public ::testing::Test {
 protected:
  // Neither service is registered here. A test calls UseServices itself, so it can also observe a
  // run that has no store. One frame passes before the test body, so the host has already been
  // through a frame when a routine starts on it.
  void SetUp() override {
    fs::create_directories(dir / "data");
    ASSERT_TRUE(store.Open(dir / "store.db")) << store.lastError();
    host = loop.scenes().CreateScene("GameScene")->CreateObject("GameMain")->AddBehaviour<Host>();
    loop.Frame(1 / 60.f);
  }
  void TearDown() override { store.Close(); }
  void WriteAsset() { std::ofstream(dir / "data" / "ResourcesData.json") << "{}"; }
  void UseServices() {
    resources.SetClock(&loop.runtime().time());
    loop.runtime().SetService<engine::Resources>(&resources);
    loop.runtime().SetService<engine::KeyValueStore>(&store);
  }
  // Runs `routine` on the host; returns how many frames passed before it ended (-1: not in 5).
  int FramesToFinish(engine::Routine routine) {
    bool done = false;
    // The lambda captures nothing and takes the routine and the flag's address as parameters,
    // because a coroutine keeps its parameters in its own frame, while captures would stay in the
    // lambda object.
    auto run = [](engine::Routine r, bool* d) -> engine::Routine {
      co_await r;
      *d = true;
    };
    host->StartRoutine(run(std::move(routine), &done));
    // The flag is tested before each frame, so 0 means the routine ended inside StartRoutine, and
    // one that ends during the second frame gives 2.
    for (int frames = 0; frames <= 5; ++frames) {
      if (done) return frames;
      loop.Frame(1 / 60.f);
    }
    return -1;
  }

  // Declared first and so destroyed last, after the store and the loop that are used with it.
  sinkhole::test::TempDir dir;
  engine::KeyValueStore store;
  // Starts with a root that holds no assets; a test that preloads must point it at its own data
  // directory first.
  engine::Resources resources{fs::path("/nonexistent")};
  engine::FrameLoop loop;
  Host* host = nullptr;
};

}  // namespace

TEST_F(SingletonTest, FirstInitPreloadsWithinAFrameAndLaterInitsSkipEverything) {
  ASSERT_EQ(Singleton::instance, nullptr) << "no other test may run the process-wide preload";
  WriteAsset();
  resources.SetRoot(dir / "data");
  UseServices();
  ASSERT_TRUE(store.SetString("GameSave", R"({"stageLevel":2,"scaleLevel":1,"timerLevel":3,"coin":40})"));
  // Set to a value other than 60, so that the 60 expected below can only come from the preload.
  engine::Runtime::Current().time().targetFrameRate = 30;

  const int frames = FramesToFinish(Singleton::Init());
  // Rules out the -1 of a routine that never ended, which the upper bound alone would accept.
  EXPECT_GE(frames, 0);
  EXPECT_LE(frames, 1) << "the preload waits at most one frame";
  EXPECT_EQ(engine::Runtime::Current().time().targetFrameRate, 60);
  EXPECT_TRUE(ECSDefinition::initialized());
  ASSERT_NE(Singleton::instance, nullptr);
  EXPECT_NE(Singleton::instance->resourceData, nullptr);
  EXPECT_EQ(Singleton::instance->saveData, (SaveData{2, 1, 3, 0, 40})) << "a missing member reads 0";

  // A later start of the game scene: no frame, no read of the store (another writer's change
  // is not seen), the same holder.
  Singleton* first = Singleton::instance;
  // Memory and store are made to differ: 40 + 100 = 140 coins in memory against 999 in the store,
  // so a second read would show at once.
  Singleton::instance->saveData.coin += 100;
  ASSERT_TRUE(store.SetString("GameSave", R"({"stageLevel":9,"coin":999})"));
  engine::Runtime::Current().time().targetFrameRate = 30;
  EXPECT_EQ(FramesToFinish(Singleton::Init()), 0);
  EXPECT_EQ(Singleton::instance, first);
  EXPECT_EQ(Singleton::instance->saveData, (SaveData{2, 1, 3, 0, 140}));
  EXPECT_EQ(engine::Runtime::Current().time().targetFrameRate, 30) << "nothing of the preload runs again";
}

TEST_F(SingletonTest, PreloadLeavesTheDataNullWhenTheAssetIsMissing) {
  resources.SetRoot(dir / "data");  // no ResourcesData.json there
  UseServices();
  Singleton holder;
  const int frames = FramesToFinish(holder.Preload());
  EXPECT_GE(frames, 0);
  EXPECT_LE(frames, 1);
  EXPECT_EQ(holder.resourceData, nullptr);

  // The same holder preloads again once the file exists, which shows that an earlier miss does not
  // stop a later load.
  WriteAsset();
  EXPECT_LE(FramesToFinish(holder.Preload()), 1);
  EXPECT_NE(holder.resourceData, nullptr);
}

TEST_F(SingletonTest, LoadSaveReadsTheStoreOrStartsAFreshRecord) {
  struct Case {
    const char* name;
    const char* stored;  // null: no key
    SaveData expected;
  };
  const Case cases[] = {
      {"empty store", nullptr, SaveData{}},
      {"whole record", R"({"stageLevel":1,"scaleLevel":2,"timerLevel":3,"pointLevel":4,"coin":5})", {1, 2, 3, 4, 5}},
      {"no pointLevel", R"({"stageLevel":1,"scaleLevel":2,"timerLevel":3,"coin":5,"extra":true})", {1, 2, 3, 0, 5}},
  };
  UseServices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's record, so the rows do not depend on their order; deleting must
    // succeed even when the key was never stored.
    ASSERT_TRUE(store.DeleteKey("GameSave"));
    if (c.stored) {
      ASSERT_TRUE(store.SetString("GameSave", c.stored));
    }
    Singleton holder;
    // A marker value that no row expects: if LoadSave left old fields alone, the empty store row
    // would still show 77 coins.
    holder.saveData.coin = 77;
    holder.LoadSave();
    EXPECT_EQ(holder.saveData, c.expected);
    EXPECT_EQ(store.Has("GameSave"), c.stored != nullptr) << "reading writes nothing";
  }
}

TEST_F(SingletonTest, SaveWritesTheRecordAsCompactJson) {
  Singleton holder;
  holder.saveData = SaveData{3, 1, 0, 2, 250};
  // UseServices has not run yet, so Save has nowhere to write and reports false, and the load that
  // follows replaces the 250 coins with defaults.
  EXPECT_FALSE(holder.Save()) << "no store in this run yet";
  holder.LoadSave();
  EXPECT_EQ(holder.saveData, SaveData{}) << "no store: a fresh record";

  UseServices();
  holder.saveData = SaveData{3, 1, 0, 2, 250};
  std::vector<bool> heard;
  // The return value only tells that the write was accepted. The outcome reaches the callback
  // later, and it is checked after Flush, while the vector it refers to is still alive.
  EXPECT_TRUE(holder.Save([&](bool written) { heard.push_back(written); })) << "queued";
  const char* json = R"({"stageLevel":3,"scaleLevel":1,"timerLevel":0,"pointLevel":2,"coin":250})";
  EXPECT_EQ(store.GetString("GameSave", ""), json);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(heard, std::vector<bool>{true});
  // A second store on the same file sees only what reached the disk, not what the first one holds
  // in memory.
  engine::KeyValueStore reader;
  ASSERT_TRUE(reader.Open(dir / "store.db"));
  EXPECT_EQ(reader.GetString("GameSave", ""), json) << "on disk";
}
