// A whole stage in a test: the engine services the game needs (input, UI, physics, animation,
// a store in a fresh folder, the content's resources), the game's scenes over a short stage, a
// record of every event raised, and helpers to follow GameMain through its routines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/game/game_data.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/resources.hpp"
#include "game/events/event_trace.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/master_system.hpp"
#include "tests/support/headless_services.hpp"
#include "tests/support/temp_dir.hpp"

namespace sinkhole::test::main {

// Every raise: its name, the frame, and its first argument's text (an enum's name).
struct Raise {
  std::string name;
  std::int64_t frame;
  std::string firstArg;
};

class Recorder : public Mallow::EventObserver {
 public:
  void OnEventRaised(std::string_view name, std::span<const Mallow::TraceArg> args) override;
  std::vector<Raise> raises;
  // Called on every raise, before the handlers run.
  std::function<void(const Raise&)> onRaise;
  int Count(std::string_view name) const;
  std::int64_t FirstFrame(std::string_view name) const;  // -1 when never raised
};

// A system that records the frames it is updated in (added with MasterSystem::AddSystem).
class UpdateProbe : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  explicit UpdateProbe(std::vector<std::int64_t>* frames) : frames_(frames) {}
  void OnUpdate(float) override;
  std::function<void()> onUpdate;

 private:
  std::vector<std::int64_t>* frames_;
};

// The game's data from the data folder with its levels replaced by one short level of six
// figures (three on the middle line at z = 5, 10 and off it), loaded once per process.
std::shared_ptr<const content::game::GameData> ShortStageData();

class StageRun : public ::testing::Test {
 protected:
  StageRun();
  ~StageRun() override;

  // Loads the game scene now (as the start-up scene's load does at the end of its frame).
  Mallow::GameMain* LoadGame();
  // The game scene's GameMain, or null.
  Mallow::GameMain* gameMain();
  void Frame() { loop.Frame(1.0f / 60.0f); }
  // Frames until `done` holds (true) or `limit` frames ran (false).
  bool RunUntil(const std::function<bool()>& done, int limit = 600);
  // Boots the stage and runs until its updater is on.
  Mallow::GameMain* Boot();
  // Writes a save record into the store before the preload reads it.
  void StoreRecord(const std::string& json);
  std::string StoredRecord();

  sinkhole::test::TempDir dir;
  engine::FrameLoop loop;
  sinkhole::test::HeadlessServices services{loop};
  engine::KeyValueStore store;
  engine::Resources resources;
  Recorder recorder;
};

}  // namespace sinkhole::test::main
