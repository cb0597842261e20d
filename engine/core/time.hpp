// One run's clock: the frame time, the frame count, the scene clock and the target frame rate.
// The runtime holds it (Runtime::time(), SceneBehaviour::time()) and the frame loop advances it,
// so two runs in one process keep their own time.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 1.0f / 60.0f;     // seconds of the current frame
  float unscaledTime = 0.0f;          // seconds since the loop began
  float timeSinceSceneLoad = 0.0f;    // the scene clock
  std::int64_t frameCount = 0;        // frames begun since the loop began
  int targetFrameRate = 60;
};

}  // namespace engine
