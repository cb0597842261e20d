// Raw touch access for the game on every platform: the touch list or the left mouse button,
// chosen per gesture (so a desktop with a touch screen keeps both), and masking of touches that
// begin over UI.
//
// One flag, isObjCovering, is re-evaluated whenever a touch begins and masks every later phase
// of every finger until the next touch begins: a touch that lands on a button is invisible to
// the game for its whole life.
#pragma once

#include "engine/core/math.hpp"

namespace engine {
class Input;
}
#include "game/services/touch_info.hpp"

namespace Mallow {

class MultiPlatformTouchUtils {
 public:
  // Touch path: the platform's number of touches. Mouse path: 1 while the left button is held,
  // or in the frame it was pressed or released, else 0.
  static int touchCount();
  // The phase of touch `i` (None past the count). The mouse path ignores `i` and gives Began,
  // Moved (every held frame, moving or not) or Ended; never Stationary or Canceled.
  static TouchInfo GetTouch(int i);
  // GetTouch with UI masking.
  static TouchInfo GetTouchWithGUI(int i);
  // Screen position of touch `i` (z = 0), or zero when there is no such touch.
  static engine::Vec3 GetTouchPosition(int i);
  // isObjCovering = whether the UI reports pointer `fingerId` (-1: the mouse) over an element.
  // Without a UI event system the query fails: two error lines, and the touch is not covered.
  static void checkObjCovering(int fingerId);

  // Whether the touch list (rather than the mouse) is read now: fingers are down and no mouse
  // press began before them, or neither is down and fingers were the last source used.
  static bool usesTouchList();

  static inline engine::Vec3 TouchPosition{0.0f};     // touch path: the last position returned
  static inline engine::Vec3 PreviousPosition{0.0f};  // mouse path: the last position returned
  static inline bool isObjCovering = false;

  // Back to the start-up state (tests, and a fresh run in the same process).
  static void Reset();

 private:
  static bool TouchListLeads(const engine::Input& input);
  static inline bool touchLeads_ = false;
};

}  // namespace Mallow
