// SafeAreaFixer: the safe area as anchors.
#include "game/services_extra/safe_area_fixer.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace CommonMallowHC::UI {

// Converts a pixel rectangle into fractions of the display and writes them as anchors. Reading
// must come before fitting, because FixToSafeArea uses the stored rectangle and does not refresh
// it.
void SafeAreaFixer::Awake() {
  if (screen().platform() != engine::RuntimePlatform::IPhonePlayer) return;
  ReferenceSafeAreaRect();
  FixToSafeArea();
}

void SafeAreaFixer::ReferenceSafeAreaRect() { safeAreaRect = screen().safeArea(); }

void SafeAreaFixer::FixToSafeArea() {
  targetRectTran = sceneObject()->GetBehaviour<engine::RectTransform>();
  screenSize = {screen().nativeWidth(), screen().nativeHeight()};
  if (!targetRectTran || screenSize.x <= 0 || screenSize.y <= 0) return;
  const float w = static_cast<float>(screenSize.x);
  const float h = static_cast<float>(screenSize.y);
  const engine::Rect& r = safeAreaRect;
  // On a 1000 by 2000 display, a safe area at (0, 100) sized 1000 by 1800 gives anchors (0, 0.05)
  // and (1, 0.95).
  targetRectTran->SetAnchorMin({r.x / w, r.y / h});
  targetRectTran->SetAnchorMax({(r.x + r.width) / w, (r.y + r.height) / h});
}

}  // namespace CommonMallowHC::UI
