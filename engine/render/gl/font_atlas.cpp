// Font atlases: FontFace bakes, the page allocator places and uploads.
#include "engine/render/gl/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/log.hpp"

namespace engine {

namespace {
// Larger text is drawn scaled up from an atlas of this size.
constexpr int kMaxBakeSize = 160;
}  // namespace

FontLibrary::~FontLibrary() { Clear(); }

// Needs the GL context current. Atlases hold the page textures without owning them, so both go
// together, and pointers handed out by Get are dead afterwards. The faces stay loaded.
void FontLibrary::Clear() {
  atlases_.clear();
  for (auto& p : pages_) glDeleteTextures(1, &p->texture);
  pages_.clear();
}

// First fit: an existing shelf, then a new shelf on an existing page, then a new page. Regions are
// not given back one by one; Clear frees them all. It fails only for a region larger than a page.
bool FontLibrary::Allocate(int w, int h, Page** out, int* x, int* y) {
  if (w > kPageSide || h > kPageSide) return false;
  for (auto& page : pages_) {
    // A shelf's height is fixed by its first region: one 200 px high placed on a 300 px shelf
    // leaves 100 rows below it unused.
    for (Page::Shelf& s : page->shelves)
      if (h <= s.height && s.used + w <= kPageSide) {
        *out = page.get(), *x = s.used, *y = s.y;
        s.used += w;
        return true;
      }
    if (page->top + h <= kPageSide) {
      page->shelves.push_back(Page::Shelf{page->top, h, w});
      *out = page.get(), *x = 0, *y = page->top;
      page->top += h;
      return true;
    }
  }
  auto page = std::make_unique<Page>();
  glGenTextures(1, &page->texture);
  glBindTexture(GL_TEXTURE_2D, page->texture);
  // The page starts as zeros, so parts no atlas has filled have no coverage.
  std::vector<unsigned char> zero(std::size_t(kPageSide) * kPageSide, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSide, kPageSide, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  page->shelves.push_back(Page::Shelf{0, h, w});
  page->top = h;
  *out = page.get(), *x = 0, *y = 0;
  pages_.push_back(std::move(page));
  return true;
}

BakedGlyph FontAtlas::Glyph(int codepoint, float* x) const {
  const GlyphAtlasImage::Glyph& g = glyphs_[AtlasGlyphIndex(codepoint)];
  // Only the drawn position is rounded: pen 10.3 with left 2 gives floor(12.8) = 12. The pen keeps
  // its fraction, so rounding does not add up along a line. The top is negated because y runs down
  // from the baseline.
  const float x0 = std::floor(*x + g.left + 0.5f), y0 = -g.top;
  *x += g.advance;
  const float page = float(FontLibrary::kPageSide);
  // Glyph positions are relative to the atlas, so the region's origin on the page is added before
  // dividing by the page side.
  const float s0 = float(originX_ + g.x) / page, t0 = float(originY_ + g.y) / page;
  return BakedGlyph{x0, y0, x0 + float(g.w), y0 + float(g.h), s0, t0, s0 + float(g.w) / page, t0 + float(g.h) / page};
}

float FontAtlas::Advance(int codepoint) const { return glyphs_[AtlasGlyphIndex(codepoint)].advance; }

// In pixels at the baked size, like the advances; text drawn at another size has to scale it too.
float FontAtlas::Kerning(int left, int right) const {
  return face_ ? face_->Kerning(left, right, float(size_)) : 0.0f;
}

bool FontLibrary::Load(const std::string& regularPath, const std::string& boldPath, std::string* error) {
  // Must come before the faces are replaced, because the atlases keep raw pointers to them.
  Clear();
  const std::string* paths[2] = {&regularPath, &boldPath};
  std::string why;
  for (int i = 0; i < 2; ++i) {
    std::string one;
    faces_[i] = FontFace::FromFile(*paths[i], &one);
    if (!faces_[i]) why += (why.empty() ? "" : "; ") + one;
  }
  // Success means both faces loaded. After a false return loaded() can still be true, with one
  // face serving both weights.
  if (why.empty()) return true;
  if (error) *error = why + " (Debian package fonts-dejavu-core)";
  return false;
}

int FontLibrary::BakeSizeFor(float pixelSize) {
  // The minimum of 4 matches the smallest size BakeAtlas takes. Above 64 it rounds to the nearest
  // multiple of 8: 67 gives 64, 70 gives 72, and 300 is held at 160.
  const int px = std::max(4, int(std::lround(pixelSize)));
  if (px <= 64) return px;
  return std::min(kMaxBakeSize, (px + 4) / 8 * 8);
}

const FontAtlas* FontLibrary::Get(bool bold, float pixelSize) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!loaded() || !(pixelSize > 0.0f)) return nullptr;
  const int size = BakeSizeFor(pixelSize);
  // Keyed by the weight asked for, not the face used, so with a single face loaded each weight
  // still bakes its own atlas.
  auto key = std::make_pair(bold, size);
  auto it = atlases_.find(key);
  if (it != atlases_.end()) return it->second.get();
  // A face that did not load is drawn by the other one.
  FontFace& face = faces_[bold ? 1 : 0] ? *faces_[bold ? 1 : 0] : *faces_[bold ? 0 : 1];
  auto atlas = Bake(face, size);
  const FontAtlas* raw = atlas.get();
  atlases_[key] = std::move(atlas);  // a failed bake stays null: not retried every frame
  return raw;
}

std::unique_ptr<FontAtlas> FontLibrary::Bake(FontFace& face, int size) {
  GlyphAtlasImage image;
  std::string why;
  if (!face.BakeAtlas(size, &image, &why)) {
    log::Error("text: cannot bake a glyph atlas: " + why);
    return nullptr;
  }
  if (image.missingGlyphs > 0)
    log::Warning("text: the font '" + face.name() + "' gave no picture for " + std::to_string(image.missingGlyphs) +
                 " of its " + std::to_string(kAtlasGlyphCount) + " characters at " + std::to_string(size) +
                 " px; they are drawn as nothing");
  Page* page = nullptr;
  int px = 0, py = 0;
  if (!Allocate(image.width, image.height, &page, &px, &py)) {
    log::Error("text: no room for a glyph atlas of " + std::to_string(image.width) + " x " +
               std::to_string(image.height) + " px");
    return nullptr;
  }
  auto atlas = std::make_unique<FontAtlas>();
  // Borrowed, like the texture: valid until Clear or Load.
  atlas->face_ = &face;
  atlas->texture_ = page->texture;
  atlas->size_ = size;
  atlas->originX_ = px;
  atlas->originY_ = py;
  atlas->ascent_ = image.ascent;
  atlas->descent_ = image.descent;
  atlas->lineGap_ = image.lineGap;
  std::copy(std::begin(image.glyphs), std::end(image.glyphs), atlas->glyphs_);
  glBindTexture(GL_TEXTURE_2D, page->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Writes just this atlas's rectangle and leaves the others on the page untouched.
  glTexSubImage2D(GL_TEXTURE_2D, 0, px, py, image.width, image.height, GL_RED, GL_UNSIGNED_BYTE, image.pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return atlas;
}

}  // namespace engine
