// A filled rectangle in a colour, optionally with rounded corners, shown in part by a fill
// amount: from one edge (horizontal or vertical) or around the centre (radial 360).
#pragma once

#include "engine/ui/graphic.hpp"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts, by method (the value of Image::fillOrigin).
enum class OriginHorizontal : int { Left = 0, Right = 1 };
enum class OriginVertical : int { Bottom = 0, Top = 1 };
enum class Origin360 : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Behaviour<Image, Graphic> {
 public:
  // The shown part, 0 to 1. Values outside are kept as set and drawn clamped (above 1 shows
  // full), so gauges may overshoot without losing the value.
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;         // an OriginHorizontal, OriginVertical or Origin360 value
  bool fillClockwise = true;  // Radial360 only
  float cornerRadius = 0.0f;  // canvas units

  Image() = default;
  explicit Image(const Vec4& c) { color = c; }
};

}  // namespace engine
