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
class EventSystem;
class Input;
}  // namespace engine
#include "game/services/touch_info.hpp"

namespace Mallow {

// Each call reads the input state it is given (its run's: the caller looks it up once per
// frame); a null input has no touches.
class MultiPlatformTouchUtils {
 public:
  // Touch path: the platform's number of touches. Mouse path: 1 while the left button is held,
  // or in the frame it was pressed or released, else 0.
  static int touchCount(const engine::Input* input);
  // The phase of touch `i` (None past the count). The mouse path ignores `i` and gives Began,
  // Moved (every held frame, moving or not) or Ended; never Stationary or Canceled.
  static TouchInfo GetTouch(const engine::Input* input, int i);
  // GetTouch with UI masking by the given event system.
  static TouchInfo GetTouchWithGUI(const engine::Input* input, const engine::EventSystem* ui, int i);
  // Screen position of touch `i` (z = 0), or zero when there is no such touch.
  static engine::Vec3 GetTouchPosition(const engine::Input* input, int i);
  // isObjCovering = whether `ui` reports pointer `fingerId` (-1: the mouse) over an element.
  // Without a UI event system the query fails: two error lines, and the touch is not covered.
  static void checkObjCovering(const engine::EventSystem* ui, int fingerId);

  // Whether the touch list (rather than the mouse) is read now: fingers are down and no mouse
  // press began before them, or neither is down and fingers were the last source used.
  static bool usesTouchList(const engine::Input* input);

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
