// The phase of a touch as the game reads it; 0 to 4 equal the engine's touch-phase numbers.
#pragma once

namespace Mallow {

enum class TouchInfo {
  None = -1,       // no usable touch this frame (none, or masked by the UI)
  Began = 0,       // the finger touched down this frame
  Moved = 1,       // the finger moved this frame
  Stationary = 2,  // the finger is down and did not move this frame
  Ended = 3,       // the finger was lifted this frame
  Canceled = 4,    // the platform cancelled the touch
};

}  // namespace Mallow
