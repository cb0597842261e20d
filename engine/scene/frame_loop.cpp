// The frame loop's fixed order of steps.
#include "engine/scene/frame_loop.hpp"

#include "engine/core/time.hpp"

namespace engine {

// Advances the run's clock, then takes hooks and runtime through one fixed sequence; the
// multi-frame runners repeat that step.
FrameLoop::FrameLoop() = default;
FrameLoop::~FrameLoop() = default;

void FrameLoop::AddHook(FrameStage stage, Hook hook) {
  hooks_[static_cast<std::size_t>(stage)].push_back(std::move(hook));
}

void FrameLoop::Frame(float deltaTime) {
  Time& time = runtime_.time();
  time.deltaTime = deltaTime;
  // Counted before any step: a routine that begins waiting during Update of frame 5 is stamped 5,
  // so ResumeWaiting below leaves it until frame 6.
  time.frameCount += 1;
  time.unscaledTime += deltaTime;
  time.timeSinceSceneLoad += deltaTime;
  auto run = [&](FrameStage s) {
    // A hook must not add to its own stage: growth would invalidate this iteration.
    for (const Hook& h : hooks_[static_cast<std::size_t>(s)]) h(deltaTime);
  };
  run(FrameStage::Begin);
  run(FrameStage::Input);
  run(FrameStage::UI);
  run(FrameStage::Physics);
  runtime_.StartPending();
  runtime_.UpdateBehaviours();
  runtime_.routines().ResumeWaiting();
  run(FrameStage::Animation);
  runtime_.EndOfFrame();
  run(FrameStage::Render);
  run(FrameStage::End);
}

void FrameLoop::RunFrames(int frames, float deltaTime) {
  for (int i = 0; i < frames; ++i) Frame(deltaTime);
}

bool FrameLoop::RunUntil(const std::function<bool()>& done, int maxFrames, float deltaTime) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame(deltaTime);
  }
  // Catches a condition met by the last frame; with maxFrames 0 it is the sole check.
  return done();
}

}  // namespace engine
