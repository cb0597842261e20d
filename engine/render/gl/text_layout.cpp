// Text layout: decode, break into lines, align, place glyphs.
#include "engine/render/gl/text_layout.hpp"

#include <cmath>

#include "engine/render/gl/font_atlas.hpp"

namespace engine {

void DecodeUtf8(std::string_view s, std::vector<int>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + std::size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    int cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? std::size_t(len) : 1;
  }
}

namespace {

struct Line {
  std::size_t begin, end;  // codepoint range
  float width;             // baked pixels
};

float Measure(const FontAtlas& atlas, const std::vector<int>& cps, std::size_t b, std::size_t e) {
  float w = 0.0f;
  for (std::size_t i = b; i < e; ++i) {
    w += atlas.Advance(cps[i]);
    if (i + 1 < e) w += atlas.Kerning(cps[i], cps[i + 1]);
  }
  return w;
}

// Breaks [b, e) (no '\n' inside) into lines no wider than maxWidth, between words.
void BreakParagraph(const FontAtlas& atlas, const std::vector<int>& cps, std::size_t b, std::size_t e, bool wrap,
                    float maxWidth, std::vector<Line>& lines) {
  if (!wrap) {
    lines.push_back(Line{b, e, Measure(atlas, cps, b, e)});
    return;
  }
  std::size_t lineStart = b, lastBreak = b;  // lastBreak: end of the last whole word that fits
  for (std::size_t i = b; i <= e; ++i) {
    if (i < e && cps[i] != ' ') continue;
    // [lineStart, i) ends at a word boundary: does it still fit?
    if (Measure(atlas, cps, lineStart, i) > maxWidth && lastBreak > lineStart) {
      lines.push_back(Line{lineStart, lastBreak, Measure(atlas, cps, lineStart, lastBreak)});
      lineStart = lastBreak;
      while (lineStart < e && cps[lineStart] == ' ') ++lineStart;
    }
    lastBreak = i;
  }
  lines.push_back(Line{lineStart, e, Measure(atlas, cps, lineStart, e)});
}

}  // namespace

void LayoutText(const FontAtlas& atlas, std::string_view text, const TextStyle& style, const Rect& rect,
                float pixelSize, std::vector<GlyphQuad>& out) {
  static thread_local std::vector<int> cps;
  static thread_local std::vector<Line> lines;
  DecodeUtf8(text, cps);
  if (cps.empty()) return;
  const float k = pixelSize / float(atlas.bakedSize());  // drawn pixels per baked pixel
  const float boxW = rect.width / k, boxH = rect.height / k;

  lines.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= cps.size(); ++i)
    if (i == cps.size() || cps[i] == '\n') {
      BreakParagraph(atlas, cps, start, i, style.wrap, boxW, lines);
      start = i + 1;
    }

  const float lineHeight = (atlas.ascent() - atlas.descent() + atlas.lineGap()) * style.lineSpacing;
  const float blockH = lineHeight * float(lines.size() - 1) + (atlas.ascent() - atlas.descent());
  const int a = static_cast<int>(style.alignment);
  const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
  const float top = row == 0 ? 0.0f : row == 1 ? (boxH - blockH) * 0.5f : boxH - blockH;
  const bool snap = k == 1.0f;

  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    const float left = col == 0 ? 0.0f : col == 1 ? (boxW - line.width) * 0.5f : boxW - line.width;
    // The line's origin in screen pixels: x from the rectangle's left, the baseline from its top.
    float ox = rect.x + left * k;
    float oy = rect.yMax() - (top + atlas.ascent() + lineHeight * float(li)) * k;
    if (snap) {
      ox = std::round(ox);
      oy = std::round(oy);
    }
    float pen = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const int cp = cps[i];
      const BakedGlyph g = atlas.Glyph(cp, &pen);
      if (i + 1 < line.end) pen += atlas.Kerning(cp, cps[i + 1]);
      if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;  // a space
      out.push_back(GlyphQuad{ox + g.x0 * k, oy - g.y1 * k, ox + g.x1 * k, oy - g.y0 * k, g.s0, g.t1, g.s1, g.t0});
    }
  }
}

}  // namespace engine
