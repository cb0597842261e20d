// The shared part of the drivers: SDL video, the GL window or offscreen surface, the stage hooks.
#include "engine/player/player.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/player/gl_window.hpp"
#include "engine/player/png_file.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/audio/audio_service.hpp"
#include "engine/device/desktop_device.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/core/screen.hpp"

namespace engine {

namespace {

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;  // an explicit driver choice: let SDL try it
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

Player::Player() : events_(std::make_unique<EventSystem>(loop_.runtime())) {
  input_.Install(loop_);
  events_->Install(loop_);
  physics_ = std::make_unique<PhysicsWorld>(loop_.runtime());
  physics_->AttachTo(loop_);
  animation_ = std::make_unique<AnimationSystem>(loop_.runtime());
  animation_->Install(loop_);
  android::DesktopDevice::Instance().Install(loop_);
  loop_.AddHook(FrameStage::Render, [this](float) {
    if (renderer_ && (!drawThisFrame_ || drawThisFrame_())) Draw();
  });
}

Player::~Player() {
  audio_.reset();
  animation_.reset();
  physics_.reset();
  renderer_.reset();  // its GL objects go while the context lives
  window_.reset();
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Player::Open(const PlayerSettings& s, std::string* error) {
  // A headless run has nobody to listen: it opens no audio device unless asked, and then SDL's
  // dummy driver plays in silence, without a sound card's complaints (closing any device waits
  // for SDL's mixing thread, which made every headless exit about 70 ms late). A window uses the
  // real device. Without a device the service stays silent and sources keep time by the engine
  // clock.
  AudioService::Options audio;
  audio.openDevice = s.windowed || s.headlessAudio;
  if (!s.windowed && s.headlessAudio) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_DEFAULT);
  // No window to close and no event loop: Ctrl+C and a plain kill must stop a headless run as
  // they stop any command, not become SDL quit events that nobody reads. Set before the first
  // SDL subsystem starts (the audio's), which is when SDL would take the signals.
  if (!s.windowed) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  audio_ = std::make_unique<AudioService>(loop_.runtime(), audio);
  width_ = s.width;
  height_ = s.height;
  loop_.runtime().screen().SetNativeSize(s.width, s.height);
  if (s.windowed || s.pictures) {
    if (s.windowed) {
      if (!HasDisplay()) {
        *error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); run it "
                 "under a virtual X server with 'xvfb-run -a', or without a window with --headless";
        return false;
      }
      // The same EGL path as the offscreen surface, so a window draws what a screenshot shows.
      SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    } else {
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("cannot start SDL video: ") + SDL_GetError();
      if (s.windowed) *error += "; without a display, use 'xvfb-run -a' or --headless";
      return false;
    }
    sdlVideo_ = true;
    GlWindowSettings ws;
    ws.title = s.title;
    ws.width = s.width;
    ws.height = s.height;
    ws.hidden = !s.windowed;
    ws.vsync = s.vsync;
    window_ = GlWindow::Create(ws, error);
    if (!window_) {
      if (s.windowed) *error += "; without a display, use 'xvfb-run -a' or --headless";
      return false;
    }
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->Init(error)) {
      renderer_.reset();
      return false;
    }
    SDL_DisplayMode mode;
    if (s.windowed && SDL_GetCurrentDisplayMode(0, &mode) == 0) loop_.runtime().screen().SetNativeSize(mode.w, mode.h);
    input_.SetTouchSupported(SDL_GetNumTouchDevices() > 0);
  }
  UpdateSize();
  return true;
}

bool Player::PumpEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return true;
  bool keepRunning = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) keepRunning = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        backgrounded_ = true;
        input_.HandleEvent(e);  // every finger cancelled, every button let go
        break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        backgrounded_ = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepRunning = false;
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED) minimised_ = false;
        else input_.HandleEvent(e);
        break;
      default:
        input_.HandleEvent(e);
    }
    runtime().SetPaused(backgrounded_ || minimised_);
  }
  return keepRunning;
}

void Player::SetSize(int width, int height) {
  if (window_) SDL_SetWindowSize(window_->window(), width, height);
  width_ = width;
  height_ = height;
  input_.SetWindowSize(width, height, width, height);
  loop_.runtime().screen().SetSize(width, height);
}

void Player::UpdateSize() {
  int ww = width_, wh = height_;
  if (window_) {
    window_->Size(&ww, &wh);
    window_->DrawableSize(&width_, &height_);
  }
  input_.SetWindowSize(ww, wh, width_, height_);
  loop_.runtime().screen().SetSize(width_, height_);
}

void Player::Draw() {
  if (!renderer_) return;
  renderer_->Render(runtime(), width_, height_);
  ++framesDrawn_;
}

const RenderStats* Player::lastDrawStats() const { return renderer_ ? &renderer_->lastFrameStats() : nullptr; }

std::vector<std::uint8_t> Player::ReadPixels() {
  if (!renderer_) return {};
  return renderer_->ReadPixelsRGBA(width_, height_);
}

bool Player::WriteScreenshot(const std::string& path, std::string* error) {
  if (!renderer_) {
    *error = "nothing is drawn, so there is no picture for '" + path + "'";
    return false;
  }
  return WritePng(path, width_, height_, ReadPixels(), error);
}

}  // namespace engine
