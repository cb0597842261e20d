// A hidden SDL window with an OpenGL ES 3.0 context (SDL's offscreen driver: no display needed)
// and a renderer set up on it, shared by a test suite; pixel helpers for the frames it reads.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/mesh.hpp"

namespace sinkhole::test::render {

// The engine's names the fixture and its tests are written in.
using engine::GlRenderer;
using engine::Mesh;
using engine::Runtime;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

class GlFixture : public ::testing::Test {
 public:
  static constexpr int kWidth = 540, kHeight = 960;

  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;
  static GlRenderer& renderer() { return *renderer_; }

  // Renders `runtime`'s frame and reads it back (top row first).
  std::vector<std::uint8_t> RenderAndRead(Runtime& runtime);
  // The colour at pixel (x, y), origin at the lower left, as 0..255 per channel.
  glm::ivec4 At(int x, int y) const;
  // How many pixels of the rectangle [x0, x1) x [y0, y1) differ from `background` by more than
  // `tolerance` in some channel.
  int CountDifferent(int x0, int y0, int x1, int y1, glm::ivec4 background, int tolerance = 8) const;

  std::vector<std::uint8_t> pixels_;

 private:
  static SDL_Window* window_;
  static SDL_GLContext context_;
  static std::unique_ptr<GlRenderer> renderer_;
  static std::string setupError_;
};

// 0..1 colour to the bytes a frame holds.
glm::ivec4 Bytes(const Vec4& c);
// Fails when some channel differs by more than `tolerance`.
::testing::AssertionResult ColorNear(glm::ivec4 got, glm::ivec4 want, int tolerance = 3);

// Meshes for tests: a square in the x-z plane (normal up) and a unit cube (face normals).
std::shared_ptr<Mesh> MakeGroundQuad(float size);
std::shared_ptr<Mesh> MakeCube();

}  // namespace sinkhole::test::render
