// A screen-space canvas: the root of a tree of UI rectangles, laid out in canvas units and
// drawn in screen pixels with the origin at the lower left.
//
// Scaling: the layout is designed for a reference resolution (1080 x 1920, a 9:16 portrait
// phone). The default mode, Expand, scales by min(width / 1080, height / 1920): the whole
// reference layout always fits, a taller phone gets extra canvas height, a wider screen extra
// width. MatchWidthOrHeight blends log-wise between matching the width (0) and the height (1).
//
// The canvas places its own transform at the screen origin with a uniform scale equal to the
// scale factor, so a rectangle's world position is its position in screen pixels. Keep the
// canvas a root object. Canvases draw in increasing sortingOrder (the fade overlay uses a high
// one), each in hierarchy order: later siblings on top.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/live_list.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

enum class CanvasScaleMode { Expand, Shrink, MatchWidthOrHeight, ConstantPixelSize };

class Canvas final : public Behaviour<Canvas> {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  Vec2 referenceResolution{kReferenceWidth, kReferenceHeight};
  CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
  float matchWidthOrHeight = 0.0f;  // MatchWidthOrHeight: 0 width, 1 height
  float constantScale = 1.0f;       // ConstantPixelSize: pixels per canvas unit
  int sortingOrder = 0;

  Canvas() = default;
  Canvas(const Canvas& other) = default;
  ~Canvas() override;

  // Pixels per canvas unit on a screen of the given size (or engine::Screen's).
  float ScaleFactorFor(int screenWidth, int screenHeight) const;
  float scaleFactor() const;
  // The canvas size in canvas units: the screen divided by the scale factor.
  Vec2 size() const;

  // Places the canvas and every active rectangle below it for the current screen.
  void Layout();
  // Places only the canvas's own transform.
  void PlaceSelf();

  // The live canvases of `runtime`, in the order they were enabled (a canvas below another
  // canvas is laid out as part of it).
  static const std::vector<Canvas*>& liveCanvases(Runtime& runtime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  LiveList<Canvas>::Link live_;
};

}  // namespace engine
