// The windowed driver (on SDL's offscreen video driver, no X server) and the headless driver:
// frame times, what ends a run, SDL events reaching the input, resizing, screenshots.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <vector>

#include "engine/audio/audio_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/player/gl_window.hpp"
#include "engine/player/headless_driver.hpp"
#include "engine/player/player.hpp"
#include "engine/player/windowed_driver.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace engine;

// Runs a real Player under the windowed or the headless driver for a few frames and checks how the
// run ended and what the frames saw. Open makes the player and hooks the Input stage, where each
// frame's time is appended to times; the length of times is therefore the number of the current
// frame. AtFrame uses that count at the UI stage to act in one chosen frame, often by queueing an
// SDL event for the driver. Open has to come before AtFrame, because the hooks are added to the
// current player's loop.
class DriversTest : public ::testing::Test {
 protected:
  // A new player (the last one closed first).
  void Open(bool windowed, bool pictures = true, int w = 64, int h = 96, bool headlessAudio = false) {
    // Closed explicitly first: assigning the new player alone would construct it while the old one
    // still existed.
    player.reset();
    times.clear();
    player = std::make_unique<Player>();
    PlayerSettings s;
    s.windowed = windowed;
    s.pictures = pictures;
    s.width = w;
    s.height = h;
    s.headlessAudio = headlessAudio;
    std::string error;
    ASSERT_TRUE(player->Open(s, &error)) << error;
    player->loop().AddHook(FrameStage::Input, [this](float dt) { times.push_back(dt); });
  }
  // Runs `action` at the UI stage of frame `frame` (1-based).
  void AtFrame(int frame, std::function<void()> action) {
    player->loop().AddHook(FrameStage::UI, [this, frame, action](float) {
      // The count grows by one per frame, so the action runs once; clearing times makes a second
      // run on the same player count from 1 again.
      if (static_cast<int>(times.size()) == frame) action();
    });
  }
  static void Push(Uint32 type, SDL_Keycode key = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union: the key field is written only for the type that owns it, and the rest
    // stays zero.
    if (type == SDL_KEYDOWN) e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  sinkhole::test::TempDir dir;
  std::unique_ptr<Player> player;
  std::vector<float> times;
};

TEST_F(DriversTest, WindowedRunsMeasuredFrameTimesCappedAtATenth) {
  Open(true);
  AtFrame(2, [] { SDL_Delay(150); });  // a stall
  RunSettings run;
  run.frames = 4;
  EXPECT_EQ(RunWindowed(*player, run), kRunOk);
  ASSERT_EQ(times.size(), 4u);
  // The first frame has no earlier one to measure from and gets 1/60 s. The 150 ms spent in frame
  // 2 show up as the time of frame 3, index 2, cut to 0.1.
  EXPECT_FLOAT_EQ(times[0], 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(times[2], 0.1f);  // the frame after the stall
  for (float t : times) {
    EXPECT_GT(t, 0.0f);
    EXPECT_LE(t, 0.1f);
  }
}

TEST_F(DriversTest, WindowedEndsOnEscapeQuitOrClose) {
  struct Case {
    const char* name;
    std::function<void()> push;
  };
  const Case cases[] = {
      {"escape", [] { Push(SDL_KEYDOWN, SDLK_ESCAPE); }},
      {"quit", [] { Push(SDL_QUIT); }},
      {"close", [this] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         // The id is read when the event is pushed; while the table is being built, no player is
         // open yet.
         e.window.windowID = player->window()->id();
         SDL_PushEvent(&e);
       }},
  };
  for (const Case& c : cases) {
    Open(true);
    AtFrame(3, c.push);
    EXPECT_EQ(RunWindowed(*player, RunSettings{}), kRunOk) << c.name;
    EXPECT_EQ(times.size(), 3u) << c.name;  // the event is seen before the fourth frame
  }
}

TEST_F(DriversTest, WindowedHandsSdlPointerEventsToTheInput) {
  Open(true);
  bool pressedInFirstFrame = false;
  AtFrame(1, [&] { pressedInFirstFrame = Input::Current()->GetMouseButtonDown(0); });
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  // The press is queued before the run, so the driver must take in events before frame 1 reaches
  // its UI stage, or it would be seen a frame late.
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  RunSettings run;
  run.frames = 2;
  EXPECT_EQ(RunWindowed(*player, run), kRunOk);
  EXPECT_TRUE(pressedInFirstFrame);
  // SDL counts y from the top, the input from the bottom: row 20 of 96 becomes 96 - 1 - 20 = 75.
  EXPECT_EQ(player->input().mousePosition(), Vec3(10.0f, 96.0f - 1.0f - 20.0f, 0.0f));
}

TEST_F(DriversTest, ScreenSizeFollowsTheWindow) {
  Open(true, true, 80, 120);
  EXPECT_EQ(player->runtime().screen().width(), 80);
  EXPECT_EQ(player->runtime().screen().height(), 120);
  AtFrame(1, [this] { SDL_SetWindowSize(player->window()->window(), 100, 50); });
  RunSettings run;
  // Resized during frame 1, the window must have passed its size on to the screen and the player
  // by the end of frame 3.
  run.frames = 3;
  EXPECT_EQ(RunWindowed(*player, run), kRunOk);
  EXPECT_EQ(player->runtime().screen().width(), 100);
  EXPECT_EQ(player->runtime().screen().height(), 50);
  EXPECT_EQ(player->width(), 100);
}

// Notes what it hears: updates and pause notifications.
struct PauseListener : Behaviour<PauseListener> {
  std::vector<bool>* heard = nullptr;
  int* updates = nullptr;
  void Update() override { ++*updates; }
  void OnApplicationPause(bool paused) override { heard->push_back(paused); }
};

TEST_F(DriversTest, APauseStopsTheFramesUntilTheResumeAndLiveBehavioursHearBoth) {
  auto windowEvent = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  struct Case {
    const char* name;
    std::function<void()> pause, resume;
  };
  // Going to the background sends two events, and so does coming back, yet the listener must hear
  // one pause and one resume.
  const Case cases[] = {
      {"background",
       [] { Push(SDL_APP_WILLENTERBACKGROUND); Push(SDL_APP_DIDENTERBACKGROUND); },
       [] { Push(SDL_APP_WILLENTERFOREGROUND); Push(SDL_APP_DIDENTERFOREGROUND); }},
      {"minimise", [&] { windowEvent(SDL_WINDOWEVENT_MINIMIZED); }, [&] { windowEvent(SDL_WINDOWEVENT_RESTORED); }},
  };
  for (const bool windowed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (windowed ? " windowed" : " headless"));
      Open(windowed);
      std::vector<bool> heard, unheard;
      int updates = 0, idleUpdates = 0, pausedPasses = 0;
      Scene* scene = player->runtime().scenes().CreateScene("S");
      auto* live = scene->CreateObject("live")->AddBehaviour<PauseListener>();
      live->heard = &heard;
      live->updates = &updates;
      SceneObject* idle = scene->CreateObject("idle");
      auto* off = idle->AddBehaviour<PauseListener>();
      off->heard = &unheard;
      off->updates = &idleUpdates;
      idle->SetActive(false);
      AtFrame(2, c.pause);
      // Runs on each pass the driver makes while paused. Frames stand still then, so a frame hook
      // could not push the resume. Frames 1 and 2 run, then five passes, then frames 3 and 4;
      // passes do not count towards run.frames.
      player->SetPausedTick([&] {
        if (++pausedPasses == 5) c.resume();
      });
      RunSettings run;
      run.frames = 4;
      EXPECT_EQ(windowed ? RunWindowed(*player, run) : RunHeadless(*player, run), kRunOk);
      EXPECT_EQ(times.size(), 4u);
      EXPECT_EQ(pausedPasses, 5) << "no frame ran while paused";
      EXPECT_EQ(updates, 4);
      EXPECT_EQ(heard, (std::vector<bool>{true, false}));
      EXPECT_TRUE(unheard.empty()) << "an inactive behaviour hears nothing";
      EXPECT_FALSE(player->runtime().paused());
    }
  }
}

TEST_F(DriversTest, HeadlessRunsFixedFramesWithoutAWindow) {
  Open(false, false);
  EXPECT_EQ(player->window(), nullptr);
  EXPECT_FALSE(player->drawing());
  RunSettings run;
  run.frames = 7;
  EXPECT_EQ(RunHeadless(*player, run), kRunOk);
  ASSERT_EQ(times.size(), 7u);
  // Compared exactly: headless frame time is a constant, not a measurement.
  for (float t : times) EXPECT_EQ(t, kHeadlessFrameTime);
  EXPECT_EQ(player->runtime().screen().width(), 64);
  EXPECT_EQ(player->framesDrawn(), 0);
  EXPECT_EQ(player->lastDrawStats(), nullptr);
}

// Nobody listens to a headless run, and closing a device waits for SDL's mixing thread: the
// device opens only when asked. The service is there either way (sources keep time without it).
TEST_F(DriversTest, HeadlessOpensTheAudioDeviceOnlyWhenAsked) {
  for (const bool asked : {false, true}) {
    Open(false, false, 64, 96, asked);
    ASSERT_NE(player->audio(), nullptr);
    EXPECT_EQ(player->audio()->deviceOpen(), asked) << "asked: " << asked;
  }
}

TEST_F(DriversTest, HeadlessScreenshotIsAPngOfTheRequestedSize) {
  Open(false, true, 48, 32);
  const std::filesystem::path path = dir / "shot.png";
  RunSettings run;
  run.frames = 5;
  run.screenshotPath = path.string();
  run.screenshotFrame = 3;
  EXPECT_EQ(RunHeadless(*player, run), kRunOk);
  EXPECT_EQ(player->framesDrawn(), 1) << "only the photographed frame is drawn";
  ASSERT_NE(player->lastDrawStats(), nullptr);
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels; w and h still report the size in the file. The
  // buffer is the caller's to release with stbi_image_free.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);
  stbi_image_free(pixels);
}

TEST_F(DriversTest, ScreenshotFailuresFailTheRun) {
  std::vector<std::string> errors;
  log::SetSink([&](log::Level level, std::string_view m) {
    if (level == log::Level::Error) errors.emplace_back(m);
  });
  Open(false, true, 16, 16);
  // A folder that does not exist.
  RunSettings run;
  run.frames = 2;
  run.screenshotPath = (dir / "missing" / "shot.png").string();
  EXPECT_EQ(RunHeadless(*player, run), kRunFailed);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot write"), std::string::npos) << errors[0];
  // A frame the run never reaches, because the game quits first.
  errors.clear();
  // The same player runs again, so times is emptied to make AtFrame(2) mean the second frame of
  // this run. The quit at frame 2 of 10 comes before screenshot frame 5, and a picture asked for
  // but never taken makes the run fail.
  times.clear();
  AtFrame(2, [this] { player->RequestQuit(); });
  run.frames = 10;
  run.screenshotPath = (dir / "never.png").string();
  run.screenshotFrame = 5;
  EXPECT_EQ(RunHeadless(*player, run), kRunFailed);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("ended at frame 2, before frame 5"), std::string::npos) << errors[0];
  EXPECT_FALSE(std::filesystem::exists(run.screenshotPath));
  // The sink refers to the local errors vector and must not outlive it.
  log::ResetSink();
}

}  // namespace
