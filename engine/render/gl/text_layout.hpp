// Lays a label's text out in its pixel rectangle: UTF-8 decoded, lines broken at '\n' and (with
// wrap) between words, aligned by the label's anchor, as glyph quads in screen pixels.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/screen.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class FontAtlas;

struct GlyphQuad {
  float x0, y0, x1, y1;  // screen pixels, y up
  float s0, t0, s1, t1;  // atlas texture coordinates
};

struct TextStyle {
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.0f;
};

// Decodes UTF-8; malformed bytes read as U+FFFD (drawn as '?').
void DecodeUtf8(std::string_view text, std::vector<int>& out);

// Appends the quads of `text` drawn at `pixelSize` inside `rect` to `out`.
void LayoutText(const FontAtlas& atlas, std::string_view text, const TextStyle& style, const Rect& rect,
                float pixelSize, std::vector<GlyphQuad>& out);

}  // namespace engine
