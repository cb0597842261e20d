// The hidden test hooks: a late resource worker and faults thrown on purpose.
#include "app/test_hooks.hpp"

#include <SDL2/SDL.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/player/player.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/storage/resources.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/master_system.hpp"

namespace sinkhole_app {

namespace {

// With from 120, InWindow holds for frames 120 to 122. The routine fault does not use this, since
// a routine ends with its first throw.
constexpr long kThrowFrames = 3;

bool InWindow(std::int64_t frame, long from) { return frame >= from && frame < from + kThrowFrames; }

std::runtime_error Fault(const std::string& kind, long frame) {
  return std::runtime_error("test fault: a " + kind + " throws from frame " + std::to_string(frame));
}

class FaultySystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  explicit FaultySystem(long frame) : frame_(frame) {}
  void OnUpdate(float) override {
    const engine::Runtime* run = engine::Runtime::CurrentOrNull();
    if (run && InWindow(run->time().frameCount, frame_)) throw Fault("system", frame_);
  }

 private:
  long frame_;
};

// kind_ picks the path: "behaviour" throws from Update on each frame of the window, while
// "routine" leaves Update idle and throws from the coroutine begun in Start.
class FaultyBehaviour : public engine::Behaviour<FaultyBehaviour> {
 public:
  FaultyBehaviour(std::string kind, long frame) : kind_(std::move(kind)), frame_(frame) {}
  void Start() override {
    if (kind_ == "routine") StartRoutine(Throwing());
  }
  void Update() override {
    if (kind_ == "behaviour" && InWindow(time().frameCount, frame_)) throw Fault("behaviour", frame_);
  }

 private:
  // Waiting on < rather than != lets a routine that starts after the target frame throw at its
  // first step instead of waiting forever.
  engine::Routine Throwing() {
    while (time().frameCount < frame_) co_await engine::NextFrame{};
    throw Fault("routine", frame_);
  }
  std::string kind_;
  long frame_;
};

// Takes only a whole decimal number of at least min. Empty text, a leading space or plus, trailing
// characters ("12x") and overflow all fail and leave out unchanged.
bool ReadLong(std::string_view text, long min, long* out) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min) return false;
  *out = value;
  return true;
}

}  // namespace

// An unset or empty variable leaves its hook off. Fields are filled during parsing, so they are
// fit for Install only after a true result.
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
    // The npos test must come first: npos + 1 wraps to 0, and the whole text would be parsed as
    // the frame.
    if (at == std::string_view::npos || (kind != "system" && kind != "behaviour" && kind != "routine") ||
        !ReadLong(s.substr(at + 1), 1, &throwFrame_)) {
      *error = "SINKHOLE_TEST_THROW needs system@FRAME, behaviour@FRAME or routine@FRAME, not '" + std::string(s) + "'";
      return false;
    }
    throwKind_ = kind;
  }
  if (const char* spec = std::getenv("SINKHOLE_TEST_PAUSE"); spec && *spec) {
    const std::string_view s = spec;
    const std::size_t colon = s.find(':');
    const std::size_t at = s.find('@');
    const std::string_view how = s.substr(0, colon);
    // In "background:300@600" the colon is at 10 and the '@' at 14, so the frame is the 3
    // characters from 11. An '@' before the colon is refused first, as that length would wrap
    // around.
    if (colon == std::string_view::npos || at == std::string_view::npos || at < colon ||
        (how != "background" && how != "minimise") || !ReadLong(s.substr(colon + 1, at - colon - 1), 1, &pauseFrame_) ||
        !ReadLong(s.substr(at + 1), 1, &pauseTicks_)) {
      *error = "SINKHOLE_TEST_PAUSE needs background:FRAME@PASSES or minimise:FRAME@PASSES, not '" + std::string(s) + "'";
      return false;
    }
    pauseByWindow_ = how == "minimise";
  }
  return true;
}

// The callbacks registered here hold this object's address, so it must outlive the player's use of
// them.
void TestHooks::Install(engine::Player& player, engine::Resources& resources) {
  if (loadDelayMs_ > 0) resources.SetWorkerDelayForTesting(std::chrono::milliseconds(loadDelayMs_));
  // Parsed frames start at 1, so 0 means no pause was asked for. If SDL's event subsystem cannot
  // start, the pause is left out.
  if (pauseFrame_ > 0 && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    auto push = [this](bool pause) {
      SDL_Event e{};
      if (pauseByWindow_) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = pause ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
      } else {
        e.type = pause ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
      }
      SDL_PushEvent(&e);
    };
    player.loop().AddHook(engine::FrameStage::Animation, [this, push, &player](float) {
      // Equality asks for one pause at that frame; with >= later frames would ask again after the
      // resume.
      if (player.runtime().time().frameCount == pauseFrame_) push(true);
    });
    player.SetPausedTick([this, push] {
      // The count is not reset, so the resume is pushed once, on the pass that reaches
      // pauseTicks_.
      if (++pausedFor_ == pauseTicks_) push(false);
    });
  }
  if (throwKind_.empty()) return;
  if (throwKind_ == "system") {
    // Every new stage's scheduler gets one more system, last in the schedule.
    player.loop().AddHook(engine::FrameStage::Animation, [this, &player](float) {
      engine::SceneObject* root = player.runtime().scenes().Find("GameMain");
      auto* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
      // Until a stage has a scheduler, the hook looks again at its next call. lastMaster_ is only
      // compared, not dereferenced; without it another faulty system would be added at every call.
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
