// Canvas: the scale factor from the reference resolution, placement, and the list of canvases.
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
// Works top down: a rectangle is applied before anything below it. An inactive child drops its
// whole subtree, while one without a RectTransform is still descended through.
void LayoutChildren(SceneObject& o) {
  for (const auto& child : o.children()) {
    if (!child->activeSelf()) continue;
    if (RectTransform* rt = child->GetBehaviour<RectTransform>()) rt->Apply();
    LayoutChildren(*child);
  }
}
}  // namespace

Canvas::~Canvas() = default;
void Canvas::OnEnable() {
  if (Runtime* rt = runtime()) rt->State<LiveList<Canvas>>().Add(this, live_);
}
void Canvas::OnDisable() { live_.Leave(); }
const std::vector<Canvas*>& Canvas::liveCanvases(Runtime& runtime) { return runtime.State<LiveList<Canvas>>().items(); }

float Canvas::ScaleFactorFor(int screenWidth, int screenHeight) const {
  const float rw = referenceResolution.x > 0.0f ? referenceResolution.x : kReferenceWidth;
  const float rh = referenceResolution.y > 0.0f ? referenceResolution.y : kReferenceHeight;
  // Clamping to one pixel keeps both ratios above zero for an empty screen, so log2 below stays
  // finite.
  const float sx = float(std::max(screenWidth, 1)) / rw;
  const float sy = float(std::max(screenHeight, 1)) / rh;
  float s = 1.0f;
  switch (scaleMode) {
    case CanvasScaleMode::Expand: s = std::min(sx, sy); break;
    case CanvasScaleMode::Shrink: s = std::max(sx, sy); break;
    case CanvasScaleMode::MatchWidthOrHeight: {
      const float m = Clamp01(matchWidthOrHeight);
      // Blending exponents makes doubling and halving cancel: sx = 2, sy = 0.5, m = 0.5 gives 2^0
      // = 1, where a plain average would give 1.25.
      s = std::exp2(Lerp(std::log2(sx), std::log2(sy), m));
      break;
    }
    case CanvasScaleMode::ConstantPixelSize: s = constantScale; break;
  }
  // Catches a zero or negative constantScale, and NaN too since the comparison is then false;
  // size() divides by this result.
  return s > 1e-6f ? s : 1e-6f;
}

float Canvas::scaleFactor() const { return ScaleFactorFor(screen().width(), screen().height()); }

Vec2 Canvas::size() const {
  const float s = scaleFactor();
  return Vec2(float(screen().width()) / s, float(screen().height()) / s);
}

void Canvas::PlaceSelf() {
  Transform& t = transform();
  const float s = scaleFactor();
  // Each setter runs only on a difference, so repeated calls on an unchanged screen write nothing.
  if (t.localPosition() != Vec3(0.0f)) t.SetLocalPosition(Vec3(0.0f));
  if (t.localRotation() != QuatIdentity()) t.SetLocalRotation(QuatIdentity());
  if (t.localScale() != Vec3(s, s, 1.0f)) t.SetLocalScale(Vec3(s, s, 1.0f));
}

void Canvas::Layout() {
  PlaceSelf();
  // Starts at the children, so a RectTransform on the canvas object itself is not applied.
  if (sceneObject()) LayoutChildren(*sceneObject());
}

}  // namespace engine
