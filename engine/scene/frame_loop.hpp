// The frame loop: one frame in the engine's fixed order, with hooks where modules plug in.
//
//      Begin    before anything of the frame (for whoever measures whole frames)
//   1. Input    platform events -> input state
//   2. UI       pointer handling, button callbacks
//   3. Physics  fixed steps, then trigger and contact callbacks
//   4. behaviours: Start for new ones, then Update
//   5. routines waiting a frame resume; then the Animation hooks
//   6. finished background loads applied, destroyed objects freed
//   7. Render
//      End      after everything of the frame
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/scene/runtime.hpp"

namespace engine {

enum class FrameStage { Begin, Input, UI, Physics, Animation, Render, End, kCount };

class FrameLoop {
 public:
  using Hook = std::function<void(float deltaTime)>;

  FrameLoop();
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  Runtime& runtime() { return runtime_; }
  SceneManager& scenes() { return runtime_.scenes(); }

  void AddHook(FrameStage stage, Hook hook);

  // Runs one frame of `deltaTime` seconds.
  void Frame(float deltaTime);
  // Runs `frames` frames of a fixed time (1/60 s by default): repeatable runs for tests.
  void RunFrames(int frames, float deltaTime = 1.0f / 60.0f);
  // Runs frames until `done` holds or `maxFrames` ran; returns whether it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames, float deltaTime = 1.0f / 60.0f);

 private:
  Runtime runtime_;
  std::array<std::vector<Hook>, static_cast<std::size_t>(FrameStage::kCount)> hooks_;
};

}  // namespace engine
