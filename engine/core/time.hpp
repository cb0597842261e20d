// Frame time, frame count, the scene clock and the target frame rate, written by the frame loop.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  static inline float deltaTime = 1.0f / 60.0f;     // seconds of the current frame
  static inline float unscaledTime = 0.0f;          // seconds since the loop began
  static inline float timeSinceSceneLoad = 0.0f;    // the scene clock
  static inline std::int64_t frameCount = 0;        // frames begun since the loop began
  static inline int targetFrameRate = 60;

  static void Reset() {
    deltaTime = 1.0f / 60.0f;
    unscaledTime = 0.0f;
    timeSinceSceneLoad = 0.0f;
    frameCount = 0;
    targetFrameRate = 60;
  }
};

}  // namespace engine
