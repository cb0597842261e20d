// FadeLayer: per-frame alphas of both fades, start from the current alpha, the end frame and
// the overlay's activation.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/fade/fade_layer.hpp"

namespace {

struct Host : engine::Behaviour<Host> {};

class FadeLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Scene* scene = loop.scenes().CreateScene("S");
    host = scene->CreateObject("host")->AddBehaviour<Host>();
    overlay = scene->CreateObject("overlay");
    group = overlay->AddBehaviour<engine::CanvasGroup>();
    fade = overlay->AddBehaviour<Mallow::FadeLayer>();
    fade->SetCanvasGroup(group);
    loop.Frame(dt);
  }

  // Runs `routine` on the host and records the alpha after each frame until it ends: element 0
  // is the alpha after the starting step, element i the alpha at the end of the i-th later frame.
  std::vector<float> Run(engine::Routine routine, int* frames) {
    bool done = false;
    auto wrap = [](engine::Routine r, bool* flag) -> engine::Routine {
      co_await r;
      *flag = true;
    };
    host->StartRoutine(wrap(std::move(routine), &done));
    std::vector<float> alphas{group->alpha};
    *frames = 0;
    while (!done && *frames < 200) {
      loop.Frame(dt);
      ++*frames;
      alphas.push_back(group->alpha);
    }
    return alphas;
  }

  static constexpr float dt = 1.0f / 60.0f;
  engine::FrameLoop loop;
  Host* host = nullptr;
  engine::SceneObject* overlay = nullptr;
  engine::CanvasGroup* group = nullptr;
  Mallow::FadeLayer* fade = nullptr;
};

TEST_F(FadeLayerTest, FadeInFromOpaqueSteps1Over18PerFrameThenDeactivates) {
  fade->ForceOverlay();
  int frames = 0;
  std::vector<float> a = Run(fade->FadeIn(0.3f), &frames);
  // 18 interpolating steps (the first in the starting frame), the end one frame after the last.
  ASSERT_EQ(frames, 18);
  for (int k = 0; k < 18; ++k) EXPECT_NEAR(a[k], 1.0f - static_cast<float>(k + 1) / 18.0f, 1e-5f) << "step " << k;
  EXPECT_EQ(a.back(), 0.0f);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(FadeLayerTest, FadeOutStartsFromTheCurrentAlphaAndStaysActive) {
  overlay->SetActive(false);
  group->alpha = 0.5f;
  int frames = 0;
  std::vector<float> a = Run(fade->FadeOut(0.3f), &frames);
  EXPECT_TRUE(overlay->activeSelf()) << "the first step activates the overlay";
  EXPECT_NEAR(a[0], 0.5f + 0.5f / 18.0f, 1e-5f);
  EXPECT_NEAR(a[8], 0.75f, 1e-5f);
  EXPECT_EQ(frames, 18);
  EXPECT_EQ(a.back(), 1.0f);
}

TEST_F(FadeLayerTest, FadeInOnATransparentOverlayStaysAtZeroForThePeriod) {
  group->alpha = 0.0f;
  int frames = 0;
  std::vector<float> a = Run(fade->FadeIn(0.3f), &frames);
  EXPECT_EQ(frames, 18);
  for (float v : a) EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(FadeLayerTest, ShortAndDegeneratePeriods) {
  struct Case {
    float period;
    int frames;  // frames after the starting one until the routine ends
  };
  // A frame longer than the period, a zero period: one step reaches the target; a negative
  // period ends in the starting step.
  for (const Case c : {Case{0.01f, 1}, Case{0.0f, 1}, Case{-1.0f, 0}}) {
    group->alpha = 1.0f;
    int frames = -1;
    std::vector<float> a = Run(fade->FadeIn(c.period), &frames);
    EXPECT_EQ(frames, c.frames) << c.period;
    EXPECT_EQ(a[0], 0.0f) << c.period;
    EXPECT_FALSE(overlay->activeSelf()) << c.period;
  }
}

}  // namespace
