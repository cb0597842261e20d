// Fits its UI rectangle to the screen's safe area (the part notches and rounded corners leave
// free) by setting the rectangle's anchors. It acts by itself only on iPhone, once, when its
// scene object is created; elsewhere it waits to be told.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/screen.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class RectTransform;
}

namespace CommonMallowHC::UI {

class SafeAreaFixer : public engine::Behaviour<SafeAreaFixer> {
 public:
  engine::RectTransform* targetRectTran = nullptr;  // this object's rectangle, looked up at each fitting
  glm::ivec2 screenSize{0, 0};                      // the display's native pixels, at each fitting
  engine::Rect safeAreaRect;                        // the safe area in pixels; zero until read

  // On iPhone: reads the safe area and fits to it.
  void Awake() override;

  // safeAreaRect = the screen's current safe area.
  void ReferenceSafeAreaRect();
  // Anchors = the stored safe area over the display's native size (minimum first, then
  // maximum); the offsets stay. Nothing happens on an object without a rectangle or with no
  // native size.
  void FixToSafeArea();
};

}  // namespace CommonMallowHC::UI
