// The hidden test hooks: a late resource worker and faults thrown on purpose.
#include "app/test_hooks.hpp"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/player/player.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/storage/resources.hpp"
#include "game/frame/game_main.hpp"
#include "game/frame/master_system.hpp"

namespace sinkhole_app {

namespace {

constexpr long kThrowFrames = 3;

bool InWindow(long from) { return engine::Time::frameCount >= from && engine::Time::frameCount < from + kThrowFrames; }

std::runtime_error Fault(const std::string& kind, long frame) {
  return std::runtime_error("test fault: a " + kind + " throws from frame " + std::to_string(frame));
}

class FaultySystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  explicit FaultySystem(long frame) : frame_(frame) {}
  void OnUpdate(float) override {
    if (InWindow(frame_)) throw Fault("system", frame_);
  }

 private:
  long frame_;
};

class FaultyBehaviour : public engine::Behaviour<FaultyBehaviour> {
 public:
  FaultyBehaviour(std::string kind, long frame) : kind_(std::move(kind)), frame_(frame) {}
  void Start() override {
    if (kind_ == "routine") StartRoutine(Throwing());
  }
  void Update() override {
    if (kind_ == "behaviour" && InWindow(frame_)) throw Fault("behaviour", frame_);
  }

 private:
  engine::Routine Throwing() {
    while (engine::Time::frameCount < frame_) co_await engine::NextFrame{};
    throw Fault("routine", frame_);
  }
  std::string kind_;
  long frame_;
};

bool ReadLong(std::string_view text, long min, long* out) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min) return false;
  *out = value;
  return true;
}

}  // namespace

bool TestHooks::Read(std::string* error) {
  if (const char* delay = std::getenv("SINKHOLE_TEST_LOAD_DELAY_MS"); delay && *delay) {
    long ms = 0;
    if (!ReadLong(delay, 0, &ms) || ms > 10000) {
      *error = "SINKHOLE_TEST_LOAD_DELAY_MS needs milliseconds from 0 to 10000, not '" + std::string(delay) + "'";
      return false;
    }
    loadDelayMs_ = static_cast<int>(ms);
  }
  if (const char* spec = std::getenv("SINKHOLE_TEST_THROW"); spec && *spec) {
    const std::string_view s = spec;
    const std::size_t at = s.find('@');
    const std::string kind(s.substr(0, at));
    if (at == std::string_view::npos || (kind != "system" && kind != "behaviour" && kind != "routine") ||
        !ReadLong(s.substr(at + 1), 1, &throwFrame_)) {
      *error = "SINKHOLE_TEST_THROW needs system@FRAME, behaviour@FRAME or routine@FRAME, not '" + std::string(s) + "'";
      return false;
    }
    throwKind_ = kind;
  }
  return true;
}

void TestHooks::Install(engine::Player& player, engine::Resources& resources) {
  if (loadDelayMs_ > 0) resources.SetWorkerDelayForTesting(std::chrono::milliseconds(loadDelayMs_));
  if (throwKind_.empty()) return;
  if (throwKind_ == "system") {
    // Every new stage's scheduler gets one more system, last in the schedule.
    player.loop().AddHook(engine::FrameStage::Animation, [this, &player](float) {
      engine::SceneObject* root = player.runtime().scenes().Find("GameMain");
      auto* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
      if (!main || !main->masterSystem || main->masterSystem.get() == lastMaster_) return;
      lastMaster_ = main->masterSystem.get();
      main->masterSystem->AddSystem(std::make_unique<FaultySystem>(throwFrame_));
    });
    return;
  }
  // A behaviour of its own in a scene that lives for the whole run, updated among the game's.
  engine::Scene& scene = player.runtime().scenes().persistentScene();
  scene.CreateObject("FaultyObject")->AddBehaviour<FaultyBehaviour>(throwKind_, throwFrame_);
}

}  // namespace sinkhole_app
