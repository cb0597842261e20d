// MultiPlatformTouchUtils: the touch list or the left mouse button, masked by the UI.
#include "game/services/multi_platform_touch_utils.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/event_system.hpp"

namespace Mallow {

namespace {

constexpr int kLeftButton = 0;

TouchInfo PhaseOf(const engine::Touch& touch) { return static_cast<TouchInfo>(static_cast<int>(touch.phase)); }

}  // namespace

bool MultiPlatformTouchUtils::usesTouchList(const engine::Input* input) {
  return input && TouchListLeads(*input);
}

// The source is chosen per gesture: the touch list while fingers are down, the left mouse
// button while it is in a press, and the one that began first while both are; with neither,
// the last choice stands (no phase is read then). A desktop with a touch screen so keeps both.
bool MultiPlatformTouchUtils::TouchListLeads(const engine::Input& input) {
  const bool fingers = input.touchCount() > 0;
  const bool mouse = input.GetMouseButton(kLeftButton) || input.GetMouseButtonDown(kLeftButton) ||
                     input.GetMouseButtonUp(kLeftButton);
  if (fingers != mouse) touchLeads_ = fingers;
  return touchLeads_;
}

int MultiPlatformTouchUtils::touchCount(const engine::Input* input) {
  if (!input) return 0;
  if (TouchListLeads(*input)) return input->touchCount();
  return input->GetMouseButton(kLeftButton) || input->GetMouseButtonDown(kLeftButton) ||
                 input->GetMouseButtonUp(kLeftButton)
             ? 1
             : 0;
}

TouchInfo MultiPlatformTouchUtils::GetTouch(const engine::Input* input, int i) {
  if (!input) return TouchInfo::None;
  if (TouchListLeads(*input)) {
    if (i < 0 || i >= input->touchCount()) return TouchInfo::None;
    return PhaseOf(input->GetTouch(i));
  }
  if (input->GetMouseButtonDown(kLeftButton)) return TouchInfo::Began;
  if (input->GetMouseButton(kLeftButton)) return TouchInfo::Moved;
  if (input->GetMouseButtonUp(kLeftButton)) return TouchInfo::Ended;
  return TouchInfo::None;
}

TouchInfo MultiPlatformTouchUtils::GetTouchWithGUI(const engine::Input* input, const engine::EventSystem* ui,
                                                   int i) {
  if (!input) return TouchInfo::None;
  if (TouchListLeads(*input)) {
    if (i < 0 || i >= input->touchCount()) return TouchInfo::None;
    const engine::Touch& touch = input->GetTouch(i);
    // The UI knows touches by finger id, which differs from the list index once an earlier
    // finger has lifted while a later one stays down.
    if (touch.phase == engine::TouchPhase::Began) checkObjCovering(ui, touch.fingerId);
    if (isObjCovering) return TouchInfo::None;
    return PhaseOf(input->GetTouch(i));
  }
  if (input->GetMouseButtonDown(kLeftButton)) {
    checkObjCovering(ui, engine::EventSystem::kMousePointerId);
    return isObjCovering ? TouchInfo::None : TouchInfo::Began;
  }
  if (input->GetMouseButton(kLeftButton)) return isObjCovering ? TouchInfo::None : TouchInfo::Moved;
  if (input->GetMouseButtonUp(kLeftButton)) return isObjCovering ? TouchInfo::None : TouchInfo::Ended;
  return TouchInfo::None;
}

engine::Vec3 MultiPlatformTouchUtils::GetTouchPosition(const engine::Input* input, int i) {
  if (!input) return engine::Vec3(0.0f);
  if (TouchListLeads(*input)) {
    if (i < 0 || i >= input->touchCount()) return engine::Vec3(0.0f);
    const engine::Vec2 p = input->GetTouch(i).position;
    TouchPosition.x = p.x;
    TouchPosition.y = p.y;
    return TouchPosition;
  }
  if (GetTouch(input, i) == TouchInfo::None) return engine::Vec3(0.0f);
  PreviousPosition = input->mousePosition();
  return PreviousPosition;
}

void MultiPlatformTouchUtils::checkObjCovering(const engine::EventSystem* ui, int fingerId) {
  if (!ui) {
    engine::log::Error("EventSystem.current.IsPointerOverGameObject ERROR!!!");
    engine::log::Error("カバーオブジェクトを検知しない扱いでエラーハンドルします。");
    isObjCovering = false;
    return;
  }
  isObjCovering = ui->IsPointerOverGameObject(fingerId);
}

void MultiPlatformTouchUtils::Reset() {
  TouchPosition = engine::Vec3(0.0f);
  PreviousPosition = engine::Vec3(0.0f);
  isObjCovering = false;
  touchLeads_ = false;
}

}  // namespace Mallow
