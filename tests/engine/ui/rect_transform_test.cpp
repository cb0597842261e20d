// Canvas scaling and rectangle layout: anchors, offsets and pivots to exact pixel rectangles.
#include <cmath>

#include "engine/scene/scene_object.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using sinkhole::test::ui::ExpectRect;

namespace {

class LayoutTest : public sinkhole::test::ui::UiFixture {};

TEST_F(LayoutTest, ScaleFactorFromTheReferenceResolution) {
  struct Case {
    int w, h;
    CanvasScaleMode mode;
    float match;
    float scale;
  };
  const Case cases[] = {
      {540, 960, CanvasScaleMode::Expand, 0, 0.5f},
      {1080, 1920, CanvasScaleMode::Expand, 0, 1.0f},
      {1080, 2340, CanvasScaleMode::Expand, 0, 1.0f},         // taller phone: width decides
      {1170, 2532, CanvasScaleMode::Expand, 0, 1170.0f / 1080.0f},
      {1920, 1080, CanvasScaleMode::Expand, 0, 1080.0f / 1920.0f},  // landscape: height decides
      {1920, 1080, CanvasScaleMode::Shrink, 0, 1920.0f / 1080.0f},
      {1080, 2340, CanvasScaleMode::MatchWidthOrHeight, 0, 1.0f},
      {1080, 2340, CanvasScaleMode::MatchWidthOrHeight, 1, 2340.0f / 1920.0f},
      {1080, 2340, CanvasScaleMode::MatchWidthOrHeight, 0.5f, std::sqrt(2340.0f / 1920.0f)},
      {1080, 2340, CanvasScaleMode::ConstantPixelSize, 0, 1.0f},
  };
  for (const Case& c : cases) {
    canvas->scaleMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactorFor(c.w, c.h), c.scale, 1e-5f) << c.w << "x" << c.h << " mode " << int(c.mode);
  }
  loop.runtime().screen().SetSize(1080, 2340);
  canvas->scaleMode = CanvasScaleMode::Expand;
  EXPECT_NEAR(canvas->size().x, 1080.0f, 1e-3f);
  EXPECT_NEAR(canvas->size().y, 2340.0f, 1e-3f);
}

TEST_F(LayoutTest, AnchorsAndOffsetsGiveExactPixelRectangles) {
  // A bottom bar, a button in the top-right corner, a centred panel and a child of the bar.
  SceneObject* bar = AddRect(canvasObject, "Bar", {0, 0}, {1, 0}, {20, 30}, {-20, 230});
  SceneObject* corner = canvasObject->AddChild("Corner");
  auto* cornerRt = corner->AddBehaviour<RectTransform>();
  cornerRt->SetAnchors({1, 1}, {1, 1});
  cornerRt->SetPivot({1, 1});
  cornerRt->SetSizeDelta({200, 100});
  cornerRt->SetAnchoredPosition({-40, -40});
  SceneObject* panel = canvasObject->AddChild("Panel");
  auto* panelRt = panel->AddBehaviour<RectTransform>();
  panelRt->SetSizeDelta({600, 150});
  panelRt->SetAnchoredPosition({0, -300});
  SceneObject* half = AddRect(bar, "Half", {0, 0}, {0.5f, 1}, {10, 10}, {-10, -10});
  SceneObject* full = AddRect(canvasObject, "Full", {0, 0}, {1, 1}, {0, 0}, {0, 0});

  struct Case {
    SceneObject* object;
    Rect at1080;  // pixels at 1080 x 1920; 540 x 960 gives exactly half
  };
  const Case cases[] = {
      {full, {0, 0, 1080, 1920}},
      {bar, {20, 30, 1040, 200}},
      {corner, {840, 1780, 200, 100}},
      {panel, {240, 585, 600, 150}},
      {half, {30, 40, 500, 180}},
  };
  for (const int size : {2, 1}) {  // 1080 x 1920 first, then a resize to 540 x 960
    loop.runtime().screen().SetSize(540 * size, 960 * size);
    Frame();
    const float k = size == 2 ? 1.0f : 0.5f;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.object->name() + " at " + std::to_string(loop.runtime().screen().width()));
      const Rect want{c.at1080.x * k, c.at1080.y * k, c.at1080.width * k, c.at1080.height * k};
      ExpectRect(c.object->GetBehaviour<RectTransform>()->pixelRect(), want);
    }
  }
  // The authored values survive the resize.
  EXPECT_EQ(cornerRt->anchoredPosition(), Vec2(-40, -40));
  EXPECT_EQ(bar->GetBehaviour<RectTransform>()->offsetMin(), Vec2(20, 30));
  EXPECT_EQ(bar->GetBehaviour<RectTransform>()->offsetMax(), Vec2(-20, 230));
}

TEST_F(LayoutTest, OffsetsAndSizeDeltaAreTwoViewsOfOneRectangle) {
  SceneObject* o = canvasObject->AddChild("R");
  auto* rt = o->AddBehaviour<RectTransform>();
  rt->SetAnchors({0.25f, 0.5f}, {0.75f, 0.5f});
  rt->SetPivot({0, 1});
  rt->SetOffsetMin({10, -50});
  rt->SetOffsetMax({-10, 50});
  EXPECT_EQ(rt->sizeDelta(), Vec2(-20, 100));
  EXPECT_EQ(rt->anchoredPosition(), Vec2(10, 50));  // the pivot: the upper-left corner
  EXPECT_EQ(rt->offsetMin(), Vec2(10, -50));
  EXPECT_EQ(rt->offsetMax(), Vec2(-10, 50));
  loop.runtime().screen().SetSize(1080, 1920);
  ExpectRect(rt->pixelRect(), {280, 910, 520, 100});
}

TEST_F(LayoutTest, SafeAreaAnchorsCoverTheSafeArea) {
  // An iPhone-like display with a notch and a home bar: the rectangle anchored by the safe area
  // as fractions of the native size, with zero offsets, covers exactly the safe area.
  loop.runtime().screen().SetPlatform(RuntimePlatform::IPhonePlayer);
  loop.runtime().screen().SetSize(1000, 2000);
  loop.runtime().screen().SetNativeSize(1000, 2000);
  loop.runtime().screen().SetSafeArea(Rect{0, 100, 1000, 1800});
  EXPECT_TRUE(loop.runtime().screen().isMobilePlatform());
  const Rect safe = loop.runtime().screen().safeArea();
  const float W = float(loop.runtime().screen().nativeWidth()), H = float(loop.runtime().screen().nativeHeight());
  SceneObject* o = AddRect(canvasObject, "Safe", {safe.x / W, safe.y / H},
                           {(safe.x + safe.width) / W, (safe.y + safe.height) / H}, {0, 0}, {0, 0});
  auto* rt = o->GetBehaviour<RectTransform>();
  EXPECT_NEAR(rt->anchorMin().y, 0.05f, 1e-6f);
  EXPECT_NEAR(rt->anchorMax().y, 0.95f, 1e-6f);
  ExpectRect(rt->pixelRect(), safe);
  // Without a safe area of its own the screen is safe everywhere, and it follows resizes.
  loop.runtime().screen().ClearSafeArea();
  loop.runtime().screen().SetSize(540, 960);
  EXPECT_EQ(loop.runtime().screen().safeArea(), (Rect{0, 0, 540, 960}));
  EXPECT_EQ(loop.runtime().screen().platform(), RuntimePlatform::IPhonePlayer);
  loop.runtime().screen().SetPlatform(RuntimePlatform::Android);
  EXPECT_TRUE(loop.runtime().screen().isMobilePlatform());
}

TEST_F(LayoutTest, WorldPositionIsInScreenPixelsAndWritingItSticks) {
  SceneObject* label = canvasObject->AddChild("Label");
  auto* rt = label->AddBehaviour<RectTransform>();
  rt->SetSizeDelta({200, 80});
  Frame();
  // Centred by default: the pivot sits at the screen's centre pixel.
  EXPECT_EQ(rt->position(), Vec3(270, 480, 0));
  // Game code puts the label at a projected world point, in pixels.
  label->transform().SetPosition(Vec3(100, 700, 0));
  Frame();
  EXPECT_EQ(rt->position(), Vec3(100, 700, 0));
  ExpectRect(rt->pixelRect(), {50, 680, 100, 40});  // 200 x 80 units at scale 0.5
  EXPECT_EQ(rt->anchoredPosition(), Vec2(100 - 270, 700 - 480) * 2.0f);
  // And it stays put frame after frame.
  Frame();
  Frame();
  EXPECT_EQ(label->transform().position(), Vec3(100, 700, 0));
}

TEST_F(LayoutTest, TemplateCopiesTakeTheirLayoutUnderTheCanvas) {
  loop.runtime().screen().SetSize(1080, 2340);  // a canvas taller than the reference the template was made in
  SceneObject tmpl("Effect");
  auto* rt = tmpl.AddBehaviour<RectTransform>();
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetSizeDelta({300, 100});
  rt->SetAnchoredPosition({-50, -60});

  SceneObject* a = Instantiate(tmpl, canvasObject);
  ExpectRect(a->GetBehaviour<RectTransform>()->pixelRect(), {730, 2180, 300, 100});
  // A copy placed by its world position right away keeps that position.
  SceneObject* b = Instantiate(tmpl, canvasObject);
  b->transform().SetPosition(Vec3(200, 300, 0));
  Frame();
  EXPECT_EQ(b->transform().position(), Vec3(200, 300, 0));
  ExpectRect(b->GetBehaviour<RectTransform>()->pixelRect(), {-100, 200, 300, 100});  // pivot top right
}

}  // namespace
