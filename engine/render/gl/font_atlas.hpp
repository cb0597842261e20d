// Glyph atlases on GL textures: one per face (regular, bold) and pixel size, holding Latin-1
// (U+0020..U+007E, U+00A0..U+00FF), rasterised once on first use by FontFace (FreeType) into a
// region of a shared 2048 x 2048 single-channel texture page, so labels of several sizes still
// draw in one batch. Sizes above 64 px bake in steps of 8 px (up to 160 px) and draw scaled, so a
// label that grows in an animation does not bake a new atlas every frame.
//
// A font file that cannot be read leaves its face out: the other face draws in its place, and
// with neither the renderer draws no text. Nothing in a damaged font can crash the game.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/font_face.hpp"
#include "engine/render/gl/gl.hpp"

namespace engine {

// One glyph to draw: a rectangle in the atlas's pixel space (y down from the baseline) and its
// texture coordinates.
struct BakedGlyph {
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;
};

class FontAtlas {
 public:
  static constexpr int kGlyphCount = kAtlasGlyphCount;

  GLuint texture() const { return texture_; }
  int bakedSize() const { return size_; }
  // Vertical metrics in baked pixels: ascent above the baseline, descent below (negative).
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  // The glyph of `codepoint` ('?' for those the atlas lacks) placed at pen position x, on whole
  // pixels; moves x on by its advance.
  BakedGlyph Glyph(int codepoint, float* x) const;
  float Advance(int codepoint) const;
  float Kerning(int left, int right) const;

 private:
  friend class FontLibrary;

  const FontFace* face_ = nullptr;
  GLuint texture_ = 0;  // the page's (not owned)
  int size_ = 0;
  int originX_ = 0, originY_ = 0;  // where the region starts on the page, in pixels
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  GlyphAtlasImage::Glyph glyphs_[kGlyphCount] = {};
};

class FontLibrary {
 public:
  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr int kPageSide = FontFace::kMaxAtlasSide;

  // Reads both font files. False with `error` naming each file that failed; a face that did load
  // is kept and draws for both.
  bool Load(const std::string& regularPath, const std::string& boldPath, std::string* error);
  // Whether any face loaded (text can be drawn).
  bool loaded() const { return faces_[0] || faces_[1]; }

  // The size an atlas is baked at for drawing at `pixelSize`.
  static int BakeSizeFor(float pixelSize);
  // The atlas for drawing text of `pixelSize` pixels (baked now if it is new); null when no
  // font is loaded or the bake failed.
  const FontAtlas* Get(bool bold, float pixelSize);
  ~FontLibrary();
  void Clear();
  std::size_t pageCount() const { return pages_.size(); }

 private:
  struct Page {
    GLuint texture = 0;
    struct Shelf {
      int y, height, used;
    };
    std::vector<Shelf> shelves;
    int top = 0;  // first free row below the shelves
  };
  // A free region of w x h pixels: the page and its corner, or false when none can hold it.
  bool Allocate(int w, int h, Page** page, int* x, int* y);
  std::unique_ptr<FontAtlas> Bake(FontFace& face, int size);

  std::unique_ptr<FontFace> faces_[2];
  std::vector<std::unique_ptr<Page>> pages_;
  std::map<std::pair<bool, int>, std::unique_ptr<FontAtlas>> atlases_;
};

}  // namespace engine
