// The SDL window and its OpenGL ES 3.0 context.
#include "engine/player/gl_window.hpp"

#include <SDL2/SDL.h>

namespace engine {

std::unique_ptr<GlWindow> GlWindow::Create(const GlWindowSettings& s, std::string* error) {
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  // Owned from the start, so that each early return below lets the destructor release whatever was
  // already created.
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->hidden_ = s.hidden;
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                       (s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                s.height, flags);
  if (!w->window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  // Vsync paces the window; a driver that refuses it is paced by the frame loop's own timer.
  w->vsync_ = s.vsync && !s.hidden && SDL_GL_SetSwapInterval(1) == 0;
  // Vsync is switched off explicitly, since a context may start with a swap interval of its own
  // and would then wait in addition to the loop's timer.
  if (!w->vsync_) SDL_GL_SetSwapInterval(0);
  return w;
}

GlWindow::~GlWindow() {
  // The context goes before the window it was created for. Either may be null after a failed
  // `Create`.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
}

unsigned GlWindow::id() const { return SDL_GetWindowID(window_); }

void GlWindow::Size(int* width, int* height) const { SDL_GetWindowSize(window_, width, height); }

void GlWindow::DrawableSize(int* width, int* height) const {
  SDL_GL_GetDrawableSize(window_, width, height);
}

int GlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  // SDL itself reports 0 for an unspecified rate, so a failed query and an unknown rate look the
  // same to the caller.
  return SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
}

// Without vsync the driver is not asked at all. An interval below 1 is refused, so this cannot
// turn vsync off, and a refusal leaves `vsync_` unchanged.
bool GlWindow::SetSwapInterval(int n) { return vsync_ && n >= 1 && SDL_GL_SetSwapInterval(n) == 0; }

void GlWindow::Swap() {
  // A hidden window has nothing to present.
  if (!hidden_) SDL_GL_SwapWindow(window_);
}

}  // namespace engine
