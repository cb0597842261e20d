// SafeAreaFixer: anchors from the safe area over the native display size, on iPhone only.
#include <gtest/gtest.h>

#include "engine/core/screen.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/services_extra/safe_area_fixer.hpp"

namespace {

using CommonMallowHC::UI::SafeAreaFixer;
using engine::Rect;
using engine::RuntimePlatform;
using engine::Vec2;

// Checks how a panel's anchors follow the screen's safe area, using a simulated screen whose
// platform, sizes and safe area each test sets. Panel() then builds a panel and adds the fixer,
// and the anchors are read at once, with no frame run. Each anchor is an edge of the safe area
// divided by the native size, so it lies between 0 and 1 for an area within the screen.
class SafeAreaFixerTest : public ::testing::Test {
 protected:
  SafeAreaFixerTest() {
    loop.runtime().screen().SetSize(1000, 2000);
    loop.runtime().screen().SetNativeSize(1000, 2000);
    scene = loop.scenes().CreateScene("UI");
  }

  // A panel authored with anchors (0.2, 0.2)-(0.8, 0.8) and no offsets; the fixer is created last.
  SafeAreaFixer* Panel() {
    engine::SceneObject* panel = scene->CreateObject("Panel");
    rect = panel->AddBehaviour<engine::RectTransform>();
    rect->SetLayout({0.2f, 0.2f}, {0.8f, 0.8f}, {0, 0}, {0, 0});
    // The fixer does its work while it is being added, so a test has to set the platform and the
    // safe area before calling Panel().
    return panel->AddBehaviour<SafeAreaFixer>();
  }

  engine::FrameLoop loop;
  engine::Scene* scene = nullptr;
  engine::RectTransform* rect = nullptr;
};

TEST_F(SafeAreaFixerTest, OnIPhoneTheAnchorsFitTheSafeAreaAtCreation) {
  struct Case {
    Rect safeArea;
    Vec2 min, max;
  };
  // With a height of 2000, a safe area that starts at y = 100 and is 1800 high gives 100 / 2000 =
  // 0.05 and (100 + 1800) / 2000 = 0.95.
  const Case cases[] = {
      {{0, 100, 1000, 1800}, {0, 0.05f}, {1, 0.95f}},
      {{0, 0, 1000, 2000}, {0, 0}, {1, 1}},
  };
  loop.runtime().screen().SetPlatform(RuntimePlatform::IPhonePlayer);
  for (const Case& c : cases) {
    loop.runtime().screen().SetSafeArea(c.safeArea);
    SafeAreaFixer* fixer = Panel();
    EXPECT_EQ(fixer->safeAreaRect, c.safeArea);
    EXPECT_EQ(fixer->screenSize, glm::ivec2(1000, 2000));
    EXPECT_EQ(fixer->targetRectTran, rect);
    EXPECT_NEAR(rect->anchorMin().x, c.min.x, 1e-6f);
    EXPECT_NEAR(rect->anchorMin().y, c.min.y, 1e-6f);
    EXPECT_NEAR(rect->anchorMax().x, c.max.x, 1e-6f);
    EXPECT_NEAR(rect->anchorMax().y, c.max.y, 1e-6f);
    EXPECT_EQ(rect->offsetMin(), Vec2(0, 0)) << "offsets stay, so the rectangle is the safe area";
    EXPECT_EQ(rect->offsetMax(), Vec2(0, 0));
  }
}

TEST_F(SafeAreaFixerTest, TheNativeSizeIsTheDivisorNotTheRenderingSize) {
  loop.runtime().screen().SetPlatform(RuntimePlatform::IPhonePlayer);
  // Dividing by this size instead would give 100 / 1000 = 0.1 and 1900 / 1000 = 1.9.
  loop.runtime().screen().SetSize(500, 1000);  // rendering at half size
  loop.runtime().screen().SetSafeArea({0, 100, 1000, 1800});
  Panel();
  EXPECT_NEAR(rect->anchorMin().y, 0.05f, 1e-6f);
  EXPECT_NEAR(rect->anchorMax().y, 0.95f, 1e-6f);
}

TEST_F(SafeAreaFixerTest, OnAndroidCreationChangesNothing) {
  loop.runtime().screen().SetPlatform(RuntimePlatform::Android);
  loop.runtime().screen().SetSafeArea({0, 100, 1000, 1800});
  SafeAreaFixer* fixer = Panel();
  EXPECT_EQ(rect->anchorMin(), Vec2(0.2f, 0.2f));
  EXPECT_EQ(rect->anchorMax(), Vec2(0.8f, 0.8f));
  // The empty rectangle and the null target show that creation on this platform stores nothing in
  // the fixer either.
  EXPECT_EQ(fixer->safeAreaRect, Rect{});
  EXPECT_EQ(fixer->targetRectTran, nullptr);
}

TEST_F(SafeAreaFixerTest, FittingBeforeReadingTheSafeAreaCollapsesTheAnchorsToTheOrigin) {
  loop.runtime().screen().SetPlatform(RuntimePlatform::Android);
  SafeAreaFixer* fixer = Panel();
  // The stored safe area is still all zeros, so both corners come out as 0. The call reaches the
  // panel's transform although creation left targetRectTran null.
  fixer->FixToSafeArea();
  EXPECT_EQ(rect->anchorMin(), Vec2(0, 0));
  EXPECT_EQ(rect->anchorMax(), Vec2(0, 0));
  // No safe area was set in this test, so the screen reports its default, the full 1000 x 2000.
  fixer->ReferenceSafeAreaRect();
  fixer->FixToSafeArea();
  EXPECT_EQ(rect->anchorMax(), Vec2(1, 1)) << "the whole screen once read";
}

}  // namespace
