// FontFace on FreeType: faces read from memory, Latin-1 atlases rasterised with light hinting and
// shelf-packed, kerning from the font's kern table.
#include "engine/render/font_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr int kPadding = 1;  // empty pixels around each glyph, so filtering never reads a neighbour

// Inverse of AtlasGlyphIndex: slots 0..94 give 32..126 and slots 95..190 give 160..255, so slot 95
// is 160. Change the two together, or glyphs land in the wrong slots.
int CodepointOf(int slot) { return slot < 95 ? 32 + slot : 160 + (slot - 95); }

// FT_Error_String returns null when FreeType was built without its error texts, so the bare number
// is the fallback.
std::string FreeTypeError(FT_Error error) {
  if (const char* text = FT_Error_String(error)) return text;
  return "FreeType error " + std::to_string(error);
}

// A value from the font kept within sane bounds: a damaged file can hold any number.
float Bounded(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

}  // namespace

// The result lies in 0..190 for any input, negative ones included, so callers index glyph arrays
// with it unchecked. For example 'A' (65) gives 33, 233 gives 168, and 8364 falls through to 31,
// the slot of '?'.
int AtlasGlyphIndex(int cp) {
  if (cp >= 32 && cp <= 126) return cp - 32;
  if (cp >= 160 && cp <= 255) return 95 + (cp - 160);
  return '?' - 32;
}

struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<unsigned char> bytes;  // FreeType reads the face from here while it lives
  // Filled once by FromBytes; BakeAtlas and Kerning look glyphs up here by slot instead of asking
  // the character map again.
  FT_UInt glyphIndex[kAtlasGlyphCount] = {};
  float unitsPerEm = 0.0f;
  bool kerning = false;

  // The face goes first, because FT_Done_FreeType also destroys the library's remaining faces. The
  // bytes member outlives this body, so the face can still read it while closing.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl, std::string name) : impl_(std::move(impl)), name_(std::move(name)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::FromBytes(std::span<const unsigned char> bytes, const std::string& name,
                                              std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  auto fail = [&](const std::string& why) {
    *error = "the font '" + name + "' " + why;
    return nullptr;
  };
  if (bytes.empty()) return fail("is empty");
  if (bytes.size() > kMaxFontBytes)
    return fail("is " + std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(kMaxFontBytes) +
                " a font may have");

  auto impl = std::make_unique<Impl>();
  // Copied before the face is opened, since FT_New_Memory_Face keeps pointing at the buffer it is
  // given. The vector must not be changed while the face is open.
  impl->bytes.assign(bytes.begin(), bytes.end());
  if (const FT_Error e = FT_Init_FreeType(&impl->library)) {
    // Nulled so that ~Impl, which runs on this return, does not release a handle that was not
    // created.
    impl->library = nullptr;
    return fail("cannot be read: FreeType does not start (" + FreeTypeError(e) + ")");
  }
  if (const FT_Error e = FT_New_Memory_Face(impl->library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()),
                                            0, &impl->face)) {
    impl->face = nullptr;
    return fail("is not a font FreeType can read (" + FreeTypeError(e) + ")");
  }
  FT_Face face = impl->face;
  // Besides refusing bitmap-only fonts, this keeps unitsPerEm above zero; BakeAtlas and Kerning
  // divide by it.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return fail("is not a scalable (outline) font");
  // FT_Get_Char_Index reads its argument in the selected map's encoding, so the Unicode map has to
  // be chosen before the loop below.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return fail("has no Unicode character map");
  impl->unitsPerEm = static_cast<float>(face->units_per_EM);
  impl->kerning = FT_HAS_KERNING(face);
  // A character the font lacks gets index 0, the font's own missing-glyph picture. It is baked
  // like any other and does not count in missingGlyphs.
  for (int slot = 0; slot < kAtlasGlyphCount; ++slot)
    impl->glyphIndex[slot] = FT_Get_Char_Index(face, static_cast<FT_ULong>(CodepointOf(slot)));
  return std::unique_ptr<FontFace>(new FontFace(std::move(impl), name));
}

std::unique_ptr<FontFace> FontFace::FromFile(const std::string& path, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  // Opened at the end so that tellg gives the size before anything is read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "cannot open the font '" + path + "'";
    return nullptr;
  }
  const std::streamoff size = in.tellg();
  if (size < 0) {
    *error = "cannot read the font '" + path + "'";
    return nullptr;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory. The cast is sound
  // because negative sizes have returned above.
  if (static_cast<std::uint64_t>(size) > kMaxFontBytes) {
    *error = "the font '" + path + "' is " + std::to_string(size) + " bytes, more than the " +
             std::to_string(kMaxFontBytes) + " a font may have";
    return nullptr;
  }
  in.seekg(0);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read and goes on to FromBytes, which reports it as empty.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    *error = "cannot read the font '" + path + "'";
    return nullptr;
  }
  return FromBytes(bytes, path, error);
}

bool FontFace::BakeAtlas(int pixelSize, GlyphAtlasImage* out, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  const std::string where = "font '" + name_ + "' at " + std::to_string(pixelSize) + " px: ";
  // The upper limit is 2048 / 4 = 512. Failing here or at FT_Set_Pixel_Sizes leaves *out as the
  // caller passed it; later failures reset it.
  if (pixelSize < 4 || pixelSize > kMaxAtlasSide / 4) {
    *error = where + "the size is outside 4.." + std::to_string(kMaxAtlasSide / 4);
    return false;
  }
  FT_Face face = impl_->face;
  if (const FT_Error e = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) {
    *error = where + "cannot set the size (" + FreeTypeError(e) + ")";
    return false;
  }
  GlyphAtlasImage& atlas = *out;
  atlas = GlyphAtlasImage{};
  atlas.pixelSize = pixelSize;
  const float px = static_cast<float>(pixelSize);
  // Pixels per font unit: at 40 px with 2048 units per em, an ascender of 1900 becomes about 37.1
  // px.
  const float perUnit = px / impl_->unitsPerEm;
  atlas.ascent = Bounded(static_cast<float>(face->ascender) * perUnit, 0.0f, 3.0f * px);
  atlas.descent = Bounded(static_cast<float>(face->descender) * perUnit, -3.0f * px, 0.0f);
  atlas.lineGap = Bounded(static_cast<float>(face->height) * perUnit - (atlas.ascent - atlas.descent), 0.0f, 3.0f * px);

  // Rasterise every glyph first, then pack them.
  struct Bitmap {
    int w = 0, h = 0;
    std::vector<unsigned char> coverage;
  };
  // The pixels are copied out because each FT_Load_Glyph overwrites the face's single glyph slot.
  std::vector<Bitmap> bitmaps(kAtlasGlyphCount);
  const int maxGlyphSide = 4 * pixelSize + 8;  // far beyond any real glyph at this size
  for (int slot = 0; slot < kAtlasGlyphCount; ++slot) {
    GlyphAtlasImage::Glyph& g = atlas.glyphs[slot];
    // A glyph that fails here keeps its default zeros, so it has neither pixels nor advance and
    // the pen does not move for it.
    if (FT_Load_Glyph(face, impl_->glyphIndex[slot], FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
      ++atlas.missingGlyphs;
      continue;
    }
    const FT_GlyphSlot s = face->glyph;
    const FT_Bitmap& b = s->bitmap;
    // The unhinted advance keeps line widths as the font designed them.
    g.advance = Bounded(static_cast<float>(s->linearHoriAdvance) / 65536.0f, 0.0f, 4.0f * px);
    const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
    if (w == 0 || h == 0) continue;  // a space: an advance and no pixels
    // A glyph refused here already has its advance, so it leaves a blank gap in the line. The side
    // limit also bounds the memory the copy below takes.
    if (w > maxGlyphSide || h > maxGlyphSide || !b.buffer ||
        (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO)) {
      ++atlas.missingGlyphs;
      continue;
    }
    g.left = static_cast<float>(s->bitmap_left);
    g.top = static_cast<float>(s->bitmap_top);
    Bitmap& bm = bitmaps[static_cast<std::size_t>(slot)];
    bm.w = w, bm.h = h;
    bm.coverage.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Number of coverage levels, at least 2 so the division by grays - 1 is never by zero. With
    // 256 levels v stays as it is; with 2, a set pixel becomes 255.
    const int grays = b.pixel_mode == FT_PIXEL_MODE_GRAY ? std::max<int>(b.num_grays, 2) : 2;
    for (int y = 0; y < h; ++y) {
      const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < w; ++x) {
        // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: x = 10 reads byte
        // 1 shifted right by 5.
        const int v = b.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1);
        bm.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
            static_cast<unsigned char>(std::min(255, v * 255 / (grays - 1)));
      }
    }
  }

  // Shelves in character order, in the narrowest power-of-two width that keeps the height
  // within the page.
  for (int width = 64; width <= kMaxAtlasSide; width *= 2) {
    int x = kPadding, y = kPadding, shelf = 0;
    bool fits = true;
    for (int slot = 0; slot < kAtlasGlyphCount && fits; ++slot) {
      const Bitmap& bm = bitmaps[static_cast<std::size_t>(slot)];
      if (bm.w == 0) continue;
      if (bm.w + 2 * kPadding > width) {
        fits = false;
        break;
      }
      // At width 64, glyphs 20 px wide start at 1, 22 and 43; the third ends exactly at 43 + 20 +
      // 1 = 64, and a fourth opens a new shelf.
      if (x + bm.w + kPadding > width) {
        x = kPadding;
        y += shelf + kPadding;
        shelf = 0;
      }
      // Positions left by a width that failed are overwritten, since a successful pass visits
      // every glyph that has pixels.
      atlas.glyphs[slot].x = x, atlas.glyphs[slot].y = y;
      atlas.glyphs[slot].w = bm.w, atlas.glyphs[slot].h = bm.h;
      x += bm.w + kPadding;
      shelf = std::max(shelf, bm.h);
    }
    const int height = y + shelf + kPadding;
    // Below the largest width the page must also be no taller than wide: 300 rows at width 256
    // move on to 512. The height itself is not rounded to a power of two.
    if (!fits || height > kMaxAtlasSide || (height > width && width < kMaxAtlasSide)) continue;
    atlas.width = width;
    atlas.height = height;
    // Zero coverage everywhere first, so the padding between glyphs stays empty.
    atlas.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int slot = 0; slot < kAtlasGlyphCount; ++slot) {
      const Bitmap& bm = bitmaps[static_cast<std::size_t>(slot)];
      const GlyphAtlasImage::Glyph& g = atlas.glyphs[slot];
      for (int row = 0; row < bm.h; ++row)
        std::copy_n(bm.coverage.begin() + static_cast<std::ptrdiff_t>(row) * bm.w, bm.w,
                    atlas.pixels.begin() + static_cast<std::ptrdiff_t>(g.y + row) * width + g.x);
    }
    return true;
  }
  *error = where + "the glyphs do not fit in " + std::to_string(kMaxAtlasSide) + " x " + std::to_string(kMaxAtlasSide);
  atlas = GlyphAtlasImage{};
  return false;
}

float FontFace::Kerning(int left, int right, float pixelSize) const {
  if (!impl_->kerning) return 0.0f;
  FT_Vector k{0, 0};
  // Unscaled kerning comes in font units and so does not depend on the size BakeAtlas last set on
  // the shared face. The scaling is done below: -150 units at 40 px with 2048 units per em is
  // about -2.9 px.
  if (FT_Get_Kerning(impl_->face, impl_->glyphIndex[AtlasGlyphIndex(left)], impl_->glyphIndex[AtlasGlyphIndex(right)],
                     FT_KERNING_UNSCALED, &k) != 0)
    return 0.0f;
  return Bounded(static_cast<float>(k.x) * pixelSize / impl_->unitsPerEm, -pixelSize, pixelSize);
}

}  // namespace engine
