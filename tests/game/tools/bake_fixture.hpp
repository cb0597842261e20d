// A frame loop with the animation system, a scene to bake in, the texture kernel, and figures:
// the procedural one and a 300-vertex single-bone strip.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation_system.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"

namespace sinkhole::test::tools {

class BakeFixture : public ::testing::Test {
 protected:
  BakeFixture();

  // Puts a detached figure into the scene and returns it.
  engine::SceneObject* Place(std::unique_ptr<engine::SceneObject> figure);
  // A strip of 300 vertices on one bone, with a controller holding a 1 s clip "Slide".
  static std::unique_ptr<engine::SceneObject> Strip300();

  engine::FrameLoop loop;
  engine::AnimationSystem animation{loop.runtime()};
  engine::Scene* scene = nullptr;
  std::unique_ptr<engine::ComputeShader> infoTexGen;
};

}  // namespace sinkhole::test::tools
