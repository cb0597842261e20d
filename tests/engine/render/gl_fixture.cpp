// The GL test fixture: window, context and renderer once per suite; pixel helpers; test meshes.
#include "tests/engine/render/gl_fixture.hpp"

#include <cstdlib>

#include "engine/core/screen.hpp"

namespace sinkhole::test::render {

// More of the engine's names, for the definitions only.
using engine::Clamp01;

// Opens one hidden window, GLES 3 context and renderer for a whole suite and keeps them in these
// statics. Setup failures are stored as text, and SetUp then fails each test with that text.
// RenderAndRead fills pixels_, which At and CountDifferent read, so a frame has to be rendered
// before pixels are checked. The free functions compare colours and build small meshes.
SDL_Window* GlFixture::window_ = nullptr;
SDL_GLContext GlFixture::context_ = nullptr;
std::unique_ptr<GlRenderer> GlFixture::renderer_;
std::string GlFixture::setupError_;

void GlFixture::SetUpTestSuite() {
  setupError_.clear();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    setupError_ = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow("gl test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) {
    setupError_ = std::string("SDL window: ") + SDL_GetError();
    return;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    setupError_ = std::string("GLES 3 context: ") + SDL_GetError();
    return;
  }
  renderer_ = std::make_unique<GlRenderer>();
  // Dropping the renderer on failure makes a null renderer_ the one sign of failed setup that
  // SetUp has to test.
  if (!renderer_->Init(&setupError_)) renderer_.reset();
}

void GlFixture::TearDownTestSuite() {
  // The renderer goes first because its GL objects need a live context, and the context goes
  // before its window.
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  // Cleared so that a later suite whose setup stops early does not destroy the old handles again.
  context_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlFixture::SetUp() {
  ASSERT_TRUE(renderer_) << setupError_;
  // The runtimes the tests make draw to a screen of the default size, kWidth x kHeight.
}

std::vector<std::uint8_t> GlFixture::RenderAndRead(Runtime& runtime) {
  renderer_->Render(runtime, kWidth, kHeight);
  pixels_ = renderer_->ReadPixelsRGBA(kWidth, kHeight);
  return pixels_;
}

glm::ivec4 GlFixture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || pixels_.empty()) {
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the frame";
    // Far from any byte value, so a colour comparison with it fails too.
    return glm::ivec4(-1000);
  }
  // Rows are stored top first while y counts from the bottom: y = 0 is row 959 and y = 850 is row
  // 109.
  const std::size_t row = std::size_t(kHeight - 1 - y);
  const std::uint8_t* p = pixels_.data() + (row * kWidth + std::size_t(x)) * 4;
  return glm::ivec4(p[0], p[1], p[2], p[3]);
}

int GlFixture::CountDifferent(int x0, int y0, int x1, int y1, glm::ivec4 bg, int tolerance) const {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const glm::ivec4 d = glm::abs(At(x, y) - bg);
      // Alpha is ignored, and a difference equal to the tolerance does not count.
      if (d.r > tolerance || d.g > tolerance || d.b > tolerance) ++n;
    }
  return n;
}

glm::ivec4 Bytes(const Vec4& c) {
  // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128. Clamping first keeps 1.7 at 255
  // instead of 434.
  return glm::ivec4(int(Clamp01(c.r) * 255.0f + 0.5f), int(Clamp01(c.g) * 255.0f + 0.5f),
                    int(Clamp01(c.b) * 255.0f + 0.5f), int(Clamp01(c.a) * 255.0f + 0.5f));
}

::testing::AssertionResult ColorNear(glm::ivec4 got, glm::ivec4 want, int tolerance) {
  const glm::ivec4 d = glm::abs(got - want);
  if (d.r <= tolerance && d.g <= tolerance && d.b <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                       << want.r << ", " << want.g << ", " << want.b << ") within " << tolerance;
}

std::shared_ptr<Mesh> MakeGroundQuad(float size) {
  auto m = std::make_shared<Mesh>();
  const float h = size * 0.5f;
  // In this order the cross product of each triangle's edges points up, along the normal.
  m->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  m->normals.assign(4, Vec3(0, 1, 0));
  m->triangles = {0, 1, 2, 0, 2, 3};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> MakeCube() {
  auto m = std::make_shared<Mesh>();
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes across the face; corners wound clockwise as seen from outside.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // u is never parallel to n, which would make this zero. The edge cross products of the
    // resulting triangles point into the cube, so a caller that culls back faces has to swap two
    // corners of each.
    const Vec3 v = glm::cross(n, u);
    // Each face has four vertices of its own, as corners shared between faces would need different
    // normals. The third face starts at 8 and uses 8, 9, 10 and 8, 10, 11.
    const auto base = std::uint32_t(m->vertices.size());
    for (const Vec2 c : {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)}) {
      m->vertices.push_back(n * 0.5f + u * (0.5f * c.x) + v * (0.5f * c.y));
      m->normals.push_back(n);
    }
    m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace sinkhole::test::render
