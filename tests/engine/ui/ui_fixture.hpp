// A frame loop with input and the event system installed, a scene and a canvas to build on.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace sinkhole::test::ui {

// The engine's names the fixture and its tests are written in.
using engine::Canvas;
using engine::EventSystem;
using engine::FrameLoop;
using engine::Input;
using engine::Rect;
using engine::RectTransform;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    input.Install(loop);
    events.Install(loop);
    scene = loop.scenes().CreateScene("UI");
    canvasObject = scene->CreateObject("Canvas");
    canvas = canvasObject->AddBehaviour<Canvas>();
  }

  // A child rectangle laid out by anchors and offsets (canvas units).
  SceneObject* AddRect(SceneObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
                       Vec2 offsetMax) {
    SceneObject* o = parent->AddChild(name);
    o->AddBehaviour<RectTransform>()->SetLayout(anchorMin, anchorMax, offsetMin, offsetMax);
    return o;
  }

  void Frame() { loop.Frame(1.0f / 60.0f); }

  FrameLoop loop;
  Input input{loop.runtime()};
  EventSystem events{loop.runtime()};
  Scene* scene = nullptr;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

inline void ExpectRect(const Rect& got, const Rect& want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.width, want.width, tol);
  EXPECT_NEAR(got.height, want.height, tol);
}

}  // namespace sinkhole::test::ui
