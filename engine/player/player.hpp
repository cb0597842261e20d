// What every run of the game has, windowed or headless: the frame loop with its input, UI,
// physics and render stages, and, when pictures are wanted, the GL renderer on a window or an
// offscreen surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/scene/frame_loop.hpp"

namespace engine {

class EventSystem;
class GlRenderer;
class GlWindow;
class PhysicsWorld;
class AnimationSystem;
class AudioService;
struct RenderStats;

struct PlayerSettings {
  bool windowed = true;   // false: headless
  bool pictures = true;   // headless only: make an offscreen GL surface (for screenshots)
  int width = 540;        // window size, or the headless screen and picture size
  int height = 960;
  std::string title = "sinkhole";
  // Headless only: open the audio device too (SDL's dummy driver unless SDL_AUDIODRIVER names
  // another). By default a headless run opens none: nobody listens, sources keep time by the
  // engine clock all the same, and closing a device waits for SDL's mixing thread.
  bool headlessAudio = false;
  bool vsync = true;  // windowed only: swap in step with the display
};

class Player {
 public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Brings up SDL's video (offscreen when headless), the window or offscreen surface with its
  // GL ES 3.0 context, and the renderer. False with `error` set when any of it fails.
  bool Open(const PlayerSettings& settings, std::string* error);

  FrameLoop& loop() { return loop_; }
  Runtime& runtime() { return loop_.runtime(); }
  Input& input() { return input_; }
  EventSystem& eventSystem() { return *events_; }
  // The physics world, stepped at the Physics stage.
  PhysicsWorld* physics() const { return physics_.get(); }
  AnimationSystem& animation() { return *animation_; }
  AudioService* audio() const { return audio_.get(); }  // null until Open
  GlWindow* window() const { return window_.get(); }
  bool drawing() const { return renderer_ != nullptr; }
  int width() const { return width_; }    // drawable pixels
  int height() const { return height_; }

  // Whether the Render stage draws in the coming frame (default: every frame).
  void SetDrawFilter(std::function<bool()> drawThisFrame) { drawThisFrame_ = std::move(drawThisFrame); }
  // Re-reads the window's drawable size into Screen and the input (after a resize).
  void UpdateSize();
  // Takes `width` x `height` drawable pixels as the screen's size from now on (a replay's
  // recorded resize; a window is asked to follow, best effort).
  void SetSize(int width, int height);
  // Draws the current state now (as the Render stage does).
  void Draw();
  // Frames drawn so far, and what the last one drew (null when nothing draws).
  std::int64_t framesDrawn() const { return framesDrawn_; }
  const RenderStats* lastDrawStats() const;
  // The frame last drawn, RGBA, top row first; empty when nothing draws.
  std::vector<std::uint8_t> ReadPixels();
  // Writes the frame last drawn as a PNG; false with `error` set when not drawing or not written.
  bool WriteScreenshot(const std::string& path, std::string* error);

  // Handles the platform's pending events: the quit and close requests, resizes, the
  // application's pause and resume (SDL's background and foreground events, minimise and
  // restore, which set Runtime::paused), and the input's events. False when the run should end.
  // Without SDL's event subsystem there is nothing to handle.
  bool PumpEvents();
  // Called once per pass of a driver's loop while the application is paused, no frame running.
  void SetPausedTick(std::function<void()> tick) { pausedTick_ = std::move(tick); }
  void PausedTick() {
    if (pausedTick_) pausedTick_();
  }

  // Ends the run after the current frame (for the game and its bot).
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  FrameLoop loop_;  // first: the runtime outlives every module below
  Input input_{loop_.runtime()};
  std::unique_ptr<EventSystem> events_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<AudioService> audio_;
  bool sdlVideo_ = false;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;  // after the window: freed while its context lives
  std::function<bool()> drawThisFrame_;
  std::function<void()> pausedTick_;
  int width_ = 540, height_ = 960;
  bool quit_ = false;
  bool backgrounded_ = false;  // the two reasons for a pause, either one holds it
  bool minimised_ = false;
  std::int64_t framesDrawn_ = 0;
};

}  // namespace engine
