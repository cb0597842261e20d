// A text label: UTF-8 text in DejaVu Sans (regular or bold), a colour, a size in canvas units,
// aligned in its rectangle. Lines break at '\n' and, with wrap on, between words that would
// run past the rectangle's width. Labels do not catch pointers unless raycastTarget is set.
#pragma once

#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Behaviour<Text, Graphic> {
 public:
  std::string text;
  int fontSize = 40;  // canvas units: the line height of the font's em square
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool wrap = true;
  float lineSpacing = 1.0f;

  Text() { raycastTarget = false; }
  explicit Text(std::string s, int size = 40) : text(std::move(s)), fontSize(size) { raycastTarget = false; }
};

}  // namespace engine
