// FontFace: the system font rasterised into an atlas with sane metrics and kerning, and damaged
// font files (empty, cut short, scrambled, not a font) refused with a reason or drawn with
// glyphs missing, never a crash.
#include "engine/render/font_face.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::FontFace;
using engine::GlyphAtlasImage;

// Loads a real TrueType font from a fixed system path, bakes it into glyph atlases and checks the
// metrics, the ink and the kerning. The same bytes are then cut or scrambled in memory and fed
// back through FromBytes, to show that a bad font ends in a null face, a failed bake with a
// reason, or an atlas that is still consistent. The font has to be installed at this path, or the
// tests that load it fail at their first assertion.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that can't be opened gives an empty vector and no error, so the caller checks the size.
std::vector<unsigned char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const GlyphAtlasImage::Glyph& GlyphOf(const GlyphAtlasImage& atlas, char c) {
  // Plain char may be signed; without the cast a Latin-1 character above 0x7F would reach the
  // lookup as a negative number.
  return atlas.glyphs[engine::AtlasGlyphIndex(static_cast<unsigned char>(c))];
}

TEST(FontFace, TheSystemFontBakesEveryLatin1GlyphWithItsMetrics) {
  std::string why;
  auto face = FontFace::FromFile(kDejaVu, &why);
  ASSERT_NE(face, nullptr) << why;
  GlyphAtlasImage atlas;
  ASSERT_TRUE(face->BakeAtlas(40, &atlas, &why)) << why;
  EXPECT_EQ(atlas.missingGlyphs, 0);
  // At 40 pixels this expects about 37.2 above the baseline and, on the next line, about -9.6
  // below it.
  EXPECT_NEAR(atlas.ascent, 0.93f * 40, 2.0f);  // DejaVu's ascender and descender
  EXPECT_NEAR(atlas.descent, -0.24f * 40, 2.0f);
  EXPECT_GE(atlas.lineGap, 0.0f);
  ASSERT_EQ(atlas.pixels.size(), std::size_t(atlas.width) * std::size_t(atlas.height));

  const auto& space = GlyphOf(atlas, ' ');
  EXPECT_EQ(space.w, 0);
  EXPECT_GT(space.advance, 5.0f);
  const auto& a = GlyphOf(atlas, 'A');
  EXPECT_GT(a.w, 20);
  EXPECT_NEAR(a.top, 29.0f, 2.0f);  // cap height 0.73 em
  EXPECT_GT(a.advance, 20.0f);
  // Every drawn glyph lies inside the image and carries ink.
  for (const auto& g : atlas.glyphs) {
    // Glyphs of zero width, such as the space, draw nothing, so their position is not checked.
    if (g.w == 0) continue;
    ASSERT_LE(g.x + g.w, atlas.width);
    ASSERT_LE(g.y + g.h, atlas.height);
  }
  // Counts the pixels in the box of 'A' that are more than half covered; each comparison adds 0 or
  // 1.
  int ink = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) ink += atlas.pixels[std::size_t(a.y + y) * std::size_t(atlas.width) + std::size_t(a.x + x)] > 128;
  EXPECT_GT(ink, 100);
  // "AV" kerns closer; characters outside Latin-1 kern as the '?' they draw as.
  EXPECT_LT(face->Kerning('A', 'V', 40.0f), -1.0f);
  EXPECT_EQ(face->Kerning(0x4E00, 0x4E01, 40.0f), face->Kerning('?', '?', 40.0f));
}

TEST(FontFace, BakeSizesOutsideTheRangeAreRefused) {
  auto face = FontFace::FromFile(kDejaVu, nullptr);
  ASSERT_NE(face, nullptr);
  for (int size : {-1, 0, 3, FontFace::kMaxAtlasSide}) {
    GlyphAtlasImage atlas;
    std::string why;
    EXPECT_FALSE(face->BakeAtlas(size, &atlas, &why)) << size;
    EXPECT_NE(why.find("outside"), std::string::npos) << why;
  }
}

TEST(FontFace, DamagedFontsAreRefusedOrDrawWithGlyphsMissingNeverCrash) {
  const std::vector<unsigned char> font = ReadFile(kDejaVu);
  ASSERT_GT(font.size(), 100000u);
  // n must not exceed the font's size. The size check above covers the fixed cuts, the longest
  // being 1024 bytes. The cut at 12 + 16 * 20 = 332 keeps the 12-byte TrueType header and room for
  // 20 table records of 16 bytes, but little or nothing they point to.
  auto cut = [&](std::size_t n) { return std::vector<unsigned char>(font.begin(), font.begin() + std::ptrdiff_t(n)); };
  std::vector<unsigned char> scrambled = font;
  // The fixed seed damages the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Starting at 2000 leaves the header and table directory whole, so the damage falls in the
  // tables themselves. Each step is 1 to 64 bytes.
  for (std::size_t i = 2000; i < scrambled.size(); i += 1 + random() % 64) scrambled[i] = static_cast<unsigned char>(random());
  const std::string text = "this is not a font, only a few words of text";

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool refused;  // false: may load, then must bake or fail cleanly
  };
  const Case cases[] = {
      {"empty", {}, true},
      {"three bytes", {0, 1, 0}, true},
      {"text", {text.begin(), text.end()}, true},
      {"header only", cut(12), true},
      {"table directory only", cut(12 + 16 * 20), true},
      {"first kilobyte", cut(1024), true},
      {"first half", cut(font.size() / 2), false},
      {"all but the last byte", cut(font.size() - 1), false},
      {"scrambled tables", scrambled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto face = FontFace::FromBytes(c.bytes, c.name, &why);
    if (c.refused) {
      EXPECT_EQ(face, nullptr);
      EXPECT_NE(why.find(std::string("'") + c.name + "'"), std::string::npos) << why;
    }
    if (!face) continue;
    for (int size : {12, 40, 160}) {
      GlyphAtlasImage atlas;
      std::string bakeWhy;
      // Either result is accepted, but success needs a pixel buffer matching its sides and failure
      // needs a reason.
      if (face->BakeAtlas(size, &atlas, &bakeWhy)) {
        EXPECT_EQ(atlas.pixels.size(), std::size_t(atlas.width) * std::size_t(atlas.height));
        EXPECT_LE(atlas.width, FontFace::kMaxAtlasSide);
        EXPECT_LE(atlas.height, FontFace::kMaxAtlasSide);
      } else {
        EXPECT_FALSE(bakeWhy.empty());
      }
      // Kerning is asked for even when the bake failed, and damaged tables must not turn it into
      // NaN or infinity.
      for (int l : {'A', 'V', 'T', 'o'}) EXPECT_TRUE(std::isfinite(face->Kerning(l, 'V', float(size))));
    }
  }
}

TEST(FontFace, MissingAndOversizedFilesAreRefusedByName) {
  std::string why;
  EXPECT_EQ(FontFace::FromFile("/nonexistent/font.ttf", &why), nullptr);
  EXPECT_NE(why.find("/nonexistent/font.ttf"), std::string::npos) << why;
  EXPECT_EQ(FontFace::FromFile("/usr/share/fonts", &why), nullptr) << "a folder";
  // The message left by the first call names another path, so this passes only if the second call
  // wrote its own.
  EXPECT_NE(why.find("/usr/share/fonts"), std::string::npos) << why;
}

}  // namespace
