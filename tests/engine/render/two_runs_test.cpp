// Two runtimes in one process keep apart what each run owns: its clock and screen, its live
// cameras, lights, canvases and renderers, its services, its updates and routines. The second
// loop is made first, so the runtime of the objects made below is never the current one by luck.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"

using namespace engine;

namespace {

class Counter : public Behaviour<Counter> {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

Routine Forever() {
  for (;;) co_await NextFrame{};
}

TEST(TwoRuns, NeitherSeesWhatTheOtherHoldsOrSets) {
  FrameLoop first;
  FrameLoop second;  // made last: the current runtime
  ASSERT_EQ(Runtime::CurrentOrNull(), &second.runtime());
  Scene* a = first.scenes().CreateScene("A");
  Scene* b = second.scenes().CreateScene("B");

  Camera* cameraA = a->CreateObject("Camera")->AddBehaviour<Camera>();
  Light* lightA = a->CreateObject("Sun")->AddBehaviour<Light>();
  auto* counterA = a->CreateObject("Counter")->AddBehaviour<Counter>();
  counterA->StartRoutine(Forever());
  Camera* cameraB = b->CreateObject("Camera")->AddBehaviour<Camera>();
  Canvas* canvasB = b->CreateObject("UI")->AddBehaviour<Canvas>();
  MeshRenderer* rendererB = b->CreateObject("Box")->AddBehaviour<MeshRenderer>();

  EXPECT_EQ(Camera::allCameras(first.runtime()), std::vector<Camera*>{cameraA});
  EXPECT_EQ(Camera::main(second.runtime()), cameraB);
  EXPECT_EQ(Light::main(first.runtime()), lightA);
  EXPECT_EQ(Light::main(second.runtime()), nullptr);
  EXPECT_TRUE(Canvas::liveCanvases(first.runtime()).empty());
  EXPECT_EQ(Canvas::liveCanvases(second.runtime()), std::vector<Canvas*>{canvasB});
  EXPECT_TRUE(MeshRenderer::liveRenderers(first.runtime()).empty());
  EXPECT_EQ(MeshRenderer::liveRenderers(second.runtime()), std::vector<MeshRenderer*>{rendererB});
  EXPECT_EQ(first.runtime().routines().running(), 1u);
  EXPECT_EQ(second.runtime().routines().running(), 0u);

  int service = 7;
  first.runtime().SetService<int>(&service);
  EXPECT_EQ(second.runtime().GetService<int>(), nullptr);

  RenderSettings::Of(first.runtime()).ambientSkyColor = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(RenderSettings::Of(second.runtime()).ambientSkyColor, RenderSettings{}.ambientSkyColor);

  first.runtime().screen().SetSize(1080, 1920);
  second.runtime().screen().SetSize(216, 384);
  first.RunFrames(3);
  second.RunFrames(1, 0.5f);
  EXPECT_EQ(first.runtime().time().frameCount, 3);
  EXPECT_FLOAT_EQ(first.runtime().time().deltaTime, 1.0f / 60.0f);
  EXPECT_EQ(second.runtime().time().frameCount, 1);
  EXPECT_FLOAT_EQ(second.runtime().time().unscaledTime, 0.5f);
  EXPECT_EQ(counterA->updates, 3) << "updated by its own loop's frames only";
  EXPECT_EQ(counterA->time().frameCount, 3);
  // Each reads the size of its own run's screen: the point ahead of the camera at the middle.
  const Vec3 ahead = cameraA->transform().position() + cameraA->transform().forward() * 5.0f;
  EXPECT_NEAR(cameraA->WorldToScreenPoint(ahead).x, 540.0f, 1e-3f);
  EXPECT_FLOAT_EQ(canvasB->scaleFactor(), 0.2f);
  EXPECT_EQ(first.runtime().screen().width(), 1080);

  // A camera leaving one run leaves the other's list alone.
  cameraB->SetEnabled(false);
  EXPECT_EQ(Camera::main(second.runtime()), nullptr);
  EXPECT_EQ(Camera::main(first.runtime()), cameraA);
}

}  // namespace
