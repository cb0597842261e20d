// The font loader: any file as both faces either loads (and then bakes atlases and measures
// text) or is refused with a reason, never a crash. Baking needs a GL ES context: a hidden window
// on SDL's offscreen driver.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/gl/font_atlas.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("fuzz", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window || !SDL_GL_CreateContext(window)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = sinkhole::fuzz::ScratchDir() / "face.ttf";
  sinkhole::fuzz::WriteInput(file, data, size);
  engine::FontLibrary fonts;
  std::string error;
  if (!fonts.Load(file.string(), file.string(), &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (bool bold : {false, true}) {
    const engine::FontAtlas* atlas = fonts.Get(bold, 20.0f);
    if (!atlas) continue;
    float x = 0;
    for (int c : {0x41, 0x67, 0x3F, 0xE9, 0x20AC}) {  // A g ? é €
      (void)atlas->Glyph(c, &x);
      (void)atlas->Kerning(c, 'V');
    }
  }
  return 0;
}
