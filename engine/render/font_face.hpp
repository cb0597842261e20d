// A font read with FreeType from bytes in memory, and its glyph atlases rasterised on the CPU.
//
//   std::string why;
//   auto face = engine::FontFace::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &why);
//   engine::GlyphAtlasImage atlas;
//   if (face && face->BakeAtlas(40, &atlas, &why)) { /* upload atlas.pixels */ }
//
// Font files come from outside (a system font, a download), so nothing here trusts them: FreeType
// checks every table it reads, a file it cannot read is refused with the reason, and a glyph that
// will not load or rasterise is left out of the atlas (drawn as nothing), never a crash.
// FromBytes is the whole path from bytes to pixels, as the renderer uses it, without a GL
// context: tools and fuzzers call it directly.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The characters an atlas holds: U+0020..U+007E and U+00A0..U+00FF (Latin-1); any other
// character is drawn as '?'.
inline constexpr int kAtlasGlyphCount = 95 + 96;
// The slot of `codepoint` in an atlas ('?' for those outside the set).
int AtlasGlyphIndex(int codepoint);

// Coverage pixels of the atlas glyphs at one pixel size, with the metrics to lay text out.
struct GlyphAtlasImage {
  struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;  // the glyph's pixels in the image; w = 0 for none (a space)
    float left = 0.0f;                // from the pen to the bitmap's left edge
    float top = 0.0f;                 // from the baseline up to the bitmap's top edge
    float advance = 0.0f;             // pen advance in pixels
  };
  int pixelSize = 0;
  int width = 0, height = 0;          // one byte of coverage per pixel, rows top first
  std::vector<unsigned char> pixels;
  float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  // pixels; descent below the baseline (negative)
  Glyph glyphs[kAtlasGlyphCount];
  int missingGlyphs = 0;  // glyphs the font could not give (left empty)
};

class FontFace {
 public:
  // Font files larger than this are refused unread.
  static constexpr std::size_t kMaxFontBytes = 64u << 20;
  // Atlases are refused above this side.
  static constexpr int kMaxAtlasSide = 2048;

  // The face (index 0) of the font in `bytes`, which are copied. Null, with `error` saying why
  // (prefixed with `name`), for bytes FreeType cannot read as a scalable font.
  static std::unique_ptr<FontFace> FromBytes(std::span<const unsigned char> bytes, const std::string& name,
                                             std::string* error);
  static std::unique_ptr<FontFace> FromFile(const std::string& path, std::string* error);

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& name() const { return name_; }

  // Rasterises the atlas glyphs at `pixelSize` (4..kMaxAtlasSide/4) into `out`. Glyphs the font
  // cannot give are left empty and counted; false, with `error`, only when the size itself cannot
  // be used or the glyphs do not fit in kMaxAtlasSide x kMaxAtlasSide.
  bool BakeAtlas(int pixelSize, GlyphAtlasImage* out, std::string* error);

  // The kerning between two characters, in pixels at `pixelSize` (0 without kerning data).
  float Kerning(int left, int right, float pixelSize) const;

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl, std::string name);
  std::unique_ptr<Impl> impl_;
  std::string name_;
};

}  // namespace engine
