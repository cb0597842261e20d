// The font loader: any bytes either give a face (which then bakes atlases at a few sizes and
// measures kerning, with every glyph inside its atlas) or are refused with a reason, never a
// crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/font_face.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sinkhole::test::fuzz::QuietLog();
  std::string error;
  auto face = engine::FontFace::FromBytes(std::span<const unsigned char>(data, size), "fuzzed.ttf", &error);
  if (!face) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  for (int pixelSize : {8, 24}) {
    engine::GlyphAtlasImage atlas;
    if (!face->BakeAtlas(pixelSize, &atlas, &error)) continue;
    if (atlas.pixels.size() != std::size_t(atlas.width) * std::size_t(atlas.height)) __builtin_trap();
    for (const auto& g : atlas.glyphs)
      if (g.w > 0 && (g.x < 0 || g.y < 0 || g.x + g.w > atlas.width || g.y + g.h > atlas.height)) __builtin_trap();
    for (int c : {0x41, 0x56, 0x67, 0xE9}) (void)face->Kerning(c, 0x56, float(pixelSize));
  }
  return 0;
}
