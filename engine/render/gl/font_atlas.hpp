// Glyph atlases baked with stb_truetype: one per face (regular, bold) and pixel size, holding
// Latin-1 (U+0020..U+007E, U+00A0..U+00FF), baked once on first use into a region of a shared
// 2048 x 2048 single-channel texture page, so labels of several sizes still draw in one batch.
// Sizes above 64 px bake in steps of 8 px (up to 160 px) and draw scaled, so a label that grows
// in an animation does not bake a new atlas every frame.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <stb/stb_truetype.h>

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
  static constexpr int kGlyphCount = 95 + 96;

  GLuint texture() const { return texture_; }
  int bakedSize() const { return size_; }
  // Vertical metrics in baked pixels: ascent above the baseline, descent below (negative).
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  // The glyph of `codepoint` ('?' for those the atlas lacks) placed at pen position x; moves x
  // on by its advance.
  BakedGlyph Glyph(int codepoint, float* x) const;
  float Advance(int codepoint) const;
  float Kerning(int left, int right) const;

 private:
  friend class FontLibrary;
  static int IndexOf(int codepoint);

  const stbtt_fontinfo* info_ = nullptr;
  GLuint texture_ = 0;  // the page's (not owned)
  int size_ = 0;
  int pageW_ = 0, pageH_ = 0;   // the page's size
  float offsetS_ = 0, offsetT_ = 0;  // where the region starts on the page, as texture coordinates
  float scale_ = 1.0f;  // font units to baked pixels
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  bool snap_ = true;  // no oversampling: glyphs land on whole pixels
  stbtt_packedchar chars_[kGlyphCount] = {};
};

class FontLibrary {
 public:
  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Reads both font files; false with `error` naming the file that failed.
  bool Load(const std::string& regularPath, const std::string& boldPath, std::string* error);
  bool loaded() const { return faces_[0].loaded && faces_[1].loaded; }

  // The size an atlas is baked at for drawing at `pixelSize`.
  static int BakeSizeFor(float pixelSize);
  // The atlas for drawing text of `pixelSize` pixels (baked now if it is new); null when the
  // fonts are not loaded or the bake failed.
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
  struct Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool loaded = false;
  };
  std::unique_ptr<FontAtlas> Bake(const Face& face, int size);

  Face faces_[2];
  std::vector<std::unique_ptr<Page>> pages_;
  std::map<std::pair<bool, int>, std::unique_ptr<FontAtlas>> atlases_;
};

}  // namespace engine
