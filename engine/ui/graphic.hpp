// The base of everything a canvas draws: a colour, whether it catches pointers, and the tint a
// button lays over it. A graphic fills its scene object's RectTransform.
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class RectTransform;

class Graphic : public SceneBehaviour {
 public:
  Vec4 color{1.0f};
  // Whether pointers hit it (and so count as over the UI and reach the buttons above it).
  bool raycastTarget = true;

  Graphic() = default;
  Graphic(const Graphic& other) : SceneBehaviour(other), color(other.color), raycastTarget(other.raycastTarget) {}

  RectTransform* rectTransform() const;

  // The multiplier a button's state lays over the colour (white when no button tints it). The
  // UI pass sets it each frame.
  const Vec4& tint() const { return tint_; }
  void SetTint(const Vec4& t) { tint_ = t; }

 private:
  Vec4 tint_{1.0f};
};

}  // namespace engine
