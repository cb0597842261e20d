// Font loading and atlas baking with stb_truetype's packer.
#include "engine/render/gl/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"

namespace engine {

namespace {
constexpr int kMaxBakeSize = 160;
constexpr int kPageSide = 2048;
}  // namespace

FontLibrary::~FontLibrary() { Clear(); }

void FontLibrary::Clear() {
  atlases_.clear();
  for (auto& p : pages_) glDeleteTextures(1, &p->texture);
  pages_.clear();
}

bool FontLibrary::Allocate(int w, int h, Page** out, int* x, int* y) {
  if (w > kPageSide || h > kPageSide) return false;
  for (auto& page : pages_) {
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

int FontAtlas::IndexOf(int cp) {
  if (cp >= 32 && cp <= 126) return cp - 32;
  if (cp >= 160 && cp <= 255) return 95 + (cp - 160);
  return '?' - 32;
}

BakedGlyph FontAtlas::Glyph(int codepoint, float* x) const {
  stbtt_aligned_quad q;
  float y = 0.0f;
  stbtt_GetPackedQuad(chars_, pageW_, pageH_, IndexOf(codepoint), x, &y, &q, snap_ ? 1 : 0);
  return BakedGlyph{q.x0, q.y0, q.x1, q.y1, q.s0 + offsetS_, q.t0 + offsetT_, q.s1 + offsetS_, q.t1 + offsetT_};
}

float FontAtlas::Advance(int codepoint) const { return chars_[IndexOf(codepoint)].xadvance; }

float FontAtlas::Kerning(int left, int right) const {
  return info_ ? float(stbtt_GetCodepointKernAdvance(info_, left, right)) * scale_ : 0.0f;
}

bool FontLibrary::Load(const std::string& regularPath, const std::string& boldPath, std::string* error) {
  const std::string* paths[2] = {&regularPath, &boldPath};
  for (int i = 0; i < 2; ++i) {
    Face& f = faces_[i];
    f.loaded = false;
    std::ifstream in(*paths[i], std::ios::binary);
    if (!in) {
      *error = "cannot open the font '" + *paths[i] + "' (Debian package fonts-dejavu-core)";
      return false;
    }
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
      *error = "the font '" + *paths[i] + "' is not a TrueType font stb_truetype can read";
      return false;
    }
    f.loaded = true;
  }
  Clear();
  return true;
}

int FontLibrary::BakeSizeFor(float pixelSize) {
  const int px = std::max(4, int(std::lround(pixelSize)));
  if (px <= 64) return px;
  return std::min(kMaxBakeSize, (px + 4) / 8 * 8);
}

const FontAtlas* FontLibrary::Get(bool bold, float pixelSize) {
  if (!loaded() || !(pixelSize > 0.0f)) return nullptr;
  const int size = BakeSizeFor(pixelSize);
  auto key = std::make_pair(bold, size);
  auto it = atlases_.find(key);
  if (it != atlases_.end()) return it->second.get();
  auto atlas = Bake(faces_[bold ? 1 : 0], size);
  if (!atlas) log::Error("text: cannot bake a glyph atlas of " + std::to_string(size) + " px");
  const FontAtlas* raw = atlas.get();
  atlases_[key] = std::move(atlas);  // a failed bake stays null: not retried every frame
  return raw;
}

std::unique_ptr<FontAtlas> FontLibrary::Bake(const Face& face, int size) {
  auto atlas = std::make_unique<FontAtlas>();
  atlas->info_ = &face.info;
  atlas->size_ = size;
  atlas->scale_ = stbtt_ScaleForMappingEmToPixels(&face.info, float(size));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
  atlas->ascent_ = float(ascent) * atlas->scale_;
  atlas->descent_ = float(descent) * atlas->scale_;
  atlas->lineGap_ = float(gap) * atlas->scale_;
  // Small text gains from horizontal oversampling; large text is sharp on whole pixels.
  const unsigned oversample = size < 32 ? 2 : 1;
  atlas->snap_ = oversample == 1;

  // Glyph boxes average about 0.6 x 0.8 of the size; grow the region until everything packs.
  const float area = 0.5f * float(size + 2) * float(size + 2) * float(oversample) * FontAtlas::kGlyphCount;
  int w = 64;
  while (float(w) * float(w) < area && w < kPageSide) w *= 2;
  int h = std::max(32, int(area / float(w)) + size + 2);
  std::vector<unsigned char> pixels;
  for (;;) {
    h = std::min(h, kPageSide);
    pixels.assign(std::size_t(w) * std::size_t(h), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 1, nullptr)) return nullptr;
    stbtt_PackSetOversampling(&pc, oversample, 1);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = STBTT_POINT_SIZE(float(size));
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = atlas->chars_;
    ranges[1].font_size = STBTT_POINT_SIZE(float(size));
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = atlas->chars_ + 95;
    const int ok = stbtt_PackFontRanges(&pc, face.data.data(), 0, ranges, 2);
    stbtt_PackEnd(&pc);
    if (ok) break;
    if (h < kPageSide) h += h / 2 + 16;
    else if (w < kPageSide) w *= 2;
    else return nullptr;
  }
  // Keep only the rows the glyphs use (plus the packer's padding), then place it on a page.
  int used = 1;
  for (const stbtt_packedchar& c : atlas->chars_) used = std::max(used, int(c.y1) + 1);
  used = std::min(h, used);
  Page* page = nullptr;
  int px = 0, py = 0;
  if (!Allocate(w, used, &page, &px, &py)) return nullptr;
  atlas->texture_ = page->texture;
  atlas->pageW_ = kPageSide;
  atlas->pageH_ = kPageSide;
  atlas->offsetS_ = float(px) / float(kPageSide);
  atlas->offsetT_ = float(py) / float(kPageSide);
  glBindTexture(GL_TEXTURE_2D, page->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, px, py, w, used, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return atlas;
}

}  // namespace engine
