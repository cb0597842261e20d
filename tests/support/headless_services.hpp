// The engine modules a headless run of the game has, set up on a frame loop as the player sets
// them up: input, the UI's event system, physics and animation, each registered with the loop's
// runtime and hooked into its frame stage. The fixtures and benchmarks that run the game's scenes
// without a player hold one beside their loop (declared after it).
#pragma once

#include "engine/animation/animation_system.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/ui/event_system.hpp"

namespace sinkhole::test {

class HeadlessServices {
 public:
  explicit HeadlessServices(engine::FrameLoop& loop)
      : input(loop.runtime()), events(loop.runtime()), physics(loop.runtime()), animation(loop.runtime()) {
    input.Install(loop);
    events.Install(loop);
    physics.AttachTo(loop);
    animation.Install(loop);
  }
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  engine::Input input;
  engine::EventSystem events;
  engine::PhysicsWorld physics;
  engine::AnimationSystem animation;
};

}  // namespace sinkhole::test
