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

// A strip of `vertexCount` vertices along +x, 0.01 apart, on one bone "Bone", with a controller
// holding a 1 s clip "Slide" that moves the bone from the origin to (0, 2, 0): vertex v of the
// pose at time t is at (0.01 v, 2 t, 0), its normal +y and its tangent +x.
std::unique_ptr<engine::SceneObject> SlidingStrip(int vertexCount);

class BakeFixture : public ::testing::Test {
 protected:
  BakeFixture();

  // Puts a detached figure into the scene and returns it.
  engine::SceneObject* Place(std::unique_ptr<engine::SceneObject> figure);
  // A strip of 300 vertices on one bone, with a controller holding a 1 s clip "Slide".
  static std::unique_ptr<engine::SceneObject> Strip300() { return SlidingStrip(300); }

  engine::FrameLoop loop;
  engine::AnimationSystem animation{loop.runtime()};
  engine::Scene* scene = nullptr;
  std::unique_ptr<engine::ComputeShader> infoTexGen;
};

}  // namespace sinkhole::test::tools
