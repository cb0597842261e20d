// An SDL window with an OpenGL ES 3.0 context: a visible, resizable one for play, or a hidden
// one (SDL's offscreen video driver, no display needed) for pictures made without a window.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct GlWindowSettings {
  std::string title = "sinkhole";
  int width = 540, height = 960;  // window size (the drawable may be larger on high-DPI screens)
  bool hidden = false;            // offscreen: no display, nothing shown
  bool vsync = true;
};

class GlWindow {
 public:
  // Needs SDL's video subsystem up. Null with `error` set when the window or context fails.
  static std::unique_ptr<GlWindow> Create(const GlWindowSettings& settings, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  unsigned id() const;
  void Size(int* width, int* height) const;          // in window units
  void DrawableSize(int* width, int* height) const;  // in pixels
  bool vsync() const { return vsync_; }
  // The refresh rate of the display the window is on, in Hz (0 when SDL does not know it).
  int refreshRate() const;
  // Display refreshes per swap, with vsync on (n >= 1); false where the driver refuses it.
  bool SetSwapInterval(int n);
  void Swap();

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool hidden_ = false;
  bool vsync_ = false;
};

}  // namespace engine
