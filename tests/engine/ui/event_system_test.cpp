// Pointer handling: button bindings in frame order, interactable rules, pointer-over answers.
#include <string>
#include <vector>

#include "engine/input/pointer_event.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;

namespace {

// Drives the event system with synthetic pointer events and checks which button bindings run and
// what the pointer-over queries answer. A test lays out buttons in screen pixels, pushes events
// into input and calls Frame() so that they are handled. Bindings append to the shared log, whose
// contents therefore show both the calls and their order. Some tests clear the log between phases
// so that a later expectation lists new entries alone.
class EventSystemTest : public sinkhole::test::ui::UiFixture {
 protected:
  // A 200 x 100 pixel button centred at (cx, cy) on the 540 x 960 screen, logging its bindings.
  Button* AddButton(SceneObject* parent, const std::string& name, float cx, float cy) {
    SceneObject* o = parent->AddChild(name);
    auto* rt = o->AddBehaviour<RectTransform>();
    // Both anchors sit at the parent's lower-left corner, so cx and cy are screen pixels only if
    // the parent fills the screen.
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetSizeDelta({400, 200});                // canvas units: 0.5 px each
    // Doubling undoes the canvas scale of 0.5: cx = 270 becomes 540 units, which is pixel 270
    // again.
    rt->SetAnchoredPosition({cx * 2, cy * 2});
    o->AddBehaviour<Image>(Vec4(1, 0, 0, 1));
    auto* b = o->AddBehaviour<Button>();
    // The name is captured by value: the parameter may refer to a temporary that is gone when the
    // binding runs.
    b->onPress.Add([this, name] { log.push_back(name + ".press"); });
    b->onRelease.Add([this, name] { log.push_back(name + ".release"); });
    b->onClick.Add([this, name] { log.push_back(name + ".click"); });
    return b;
  }
  // Down, move and up go into separate frames, so the press is handled before the release. Equal
  // points skip the move and take two frames instead of three.
  void Tap(Vec2 down, Vec2 up) {
    input.Push(PointerEvent::FingerDown(11, down));
    Frame();
    if (up != down) {
      input.Push(PointerEvent::FingerMove(11, up));
      Frame();
    }
    input.Push(PointerEvent::FingerUp(11, up));
    Frame();
  }
  std::vector<std::string> log;
  using Log = std::vector<std::string>;
};

TEST_F(EventSystemTest, PressThenReleaseThenClickInFrameOrder) {
  AddButton(canvasObject, "b", 270, 480);
  input.Push(PointerEvent::FingerDown(11, {280, 470}));
  Frame();
  EXPECT_EQ(log, (Log{"b.press"}));
  ASSERT_EQ(input.touchCount(), 1);
  // Read back from the touch, so the test does not assume that it equals the pushed id 11.
  const int finger = input.GetTouch(0).fingerId;
  EXPECT_TRUE(events.IsPointerOverGameObject(finger));
  EXPECT_FALSE(events.IsPointerOverGameObject(finger + 1));
  Frame();  // held: nothing more
  EXPECT_EQ(log, (Log{"b.press"}));
  input.Push(PointerEvent::FingerUp(11, {280, 470}));
  Frame();
  EXPECT_EQ(log, (Log{"b.press", "b.release", "b.click"}));
  EXPECT_TRUE(events.IsPointerOverGameObject(finger));  // still reported in its Ended frame
  Frame();
  EXPECT_FALSE(events.IsPointerOverGameObject(finger));
}

TEST_F(EventSystemTest, MouseIsPointerMinusOne) {
  AddButton(canvasObject, "b", 100, 100);
  input.Push(PointerEvent::MouseMove({100, 100}));
  Frame();
  EXPECT_TRUE(events.IsPointerOverGameObject(EventSystem::kMousePointerId));
  EXPECT_TRUE(events.IsPointerOverGameObject());
  input.Push(PointerEvent::MouseDown(0, {100, 100}));
  Frame();
  input.Push(PointerEvent::MouseUp(0, {100, 100}));
  Frame();
  EXPECT_EQ(log, (Log{"b.press", "b.release", "b.click"}));
  // The button spans x 0 to 200 and y 50 to 150, so this point is well off it.
  input.Push(PointerEvent::MouseMove({400, 800}));
  Frame();
  EXPECT_FALSE(events.IsPointerOverGameObject(-1));
  // Other buttons than the left one do not press.
  input.Push(PointerEvent::MouseDown(1, {100, 100}));
  Frame();
  input.Push(PointerEvent::MouseUp(1, {100, 100}));
  Frame();
  // These are still the left click's three entries. The point (100, 100) is on the button, so the
  // button index alone keeps the log from growing.
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventSystemTest, ReleasedElsewhereReleasesWithoutClick) {
  AddButton(canvasObject, "b", 270, 480);
  // The finger lifts at y = 100, below the button's lower edge at 430. The pressed button still
  // gets its release, but no click.
  Tap({270, 480}, {270, 100});
  EXPECT_EQ(log, (Log{"b.press", "b.release"}));
  log.clear();
  // Down beside the button and up on it: nothing (the press went nowhere).
  Tap({270, 100}, {270, 480});
  EXPECT_TRUE(log.empty());
}

TEST_F(EventSystemTest, ButtonsThatCannotInteractRunNothing) {
  struct Case {
    const char* what;
    // The second argument receives the case's own panel, so a CanvasGroup added there is destroyed
    // with it and cannot affect the next case.
    void (*setUp)(Button*, SceneObject* canvas);
  };
  const Case cases[] = {
      {"not interactable", [](Button* b, SceneObject*) { b->interactable = false; }},
      {"disabled", [](Button* b, SceneObject*) { b->SetEnabled(false); }},
      {"group not interactable",
       [](Button*, SceneObject* c) { c->AddBehaviour<CanvasGroup>()->interactable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* panel = AddRect(canvasObject, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Button* b = AddButton(panel, "b", 270, 480);
    c.setUp(b, panel);
    log.clear();
    input.Push(PointerEvent::FingerDown(11, {270, 480}));
    Frame();
    // The button's image still covers the pointer: the game must not see this touch.
    EXPECT_TRUE(events.IsPointerOverGameObject(input.GetTouch(0).fingerId));
    input.Push(PointerEvent::FingerUp(11, {270, 480}));
    Frame();
    EXPECT_TRUE(log.empty());
    // The old button must be gone before the next case builds one at the same spot, where its
    // image would also cover the pointer.
    SceneObject::Destroy(panel);
    Frame();
  }
}

TEST_F(EventSystemTest, TurnedOffWhileHeldRunsNoReleaseNorClick) {
  Button* b = AddButton(canvasObject, "b", 270, 480);
  input.Push(PointerEvent::FingerDown(11, {270, 480}));
  Frame();
  b->interactable = false;
  input.Push(PointerEvent::FingerUp(11, {270, 480}));
  Frame();
  EXPECT_EQ(log, (Log{"b.press"}));
  // Destroyed while held: no binding, no dangling press.
  log.clear();
  // Interactable again, so the second press is logged and only the destruction can silence the
  // release.
  b->interactable = true;
  input.Push(PointerEvent::FingerDown(11, {270, 480}));
  Frame();
  // From here on b must not be used; the one expected entry below comes from the press before
  // this.
  SceneObject::Destroy(b->sceneObject());
  Frame();
  input.Push(PointerEvent::FingerUp(11, {270, 480}));
  Frame();
  EXPECT_EQ(log, (Log{"b.press"}));
}

TEST_F(EventSystemTest, TopmostGraphicTakesThePointer) {
  AddButton(canvasObject, "under", 270, 480);
  AddButton(canvasObject, "over", 300, 480);  // later sibling: drawn on top
  // "under" spans x 170 to 370 and "over" 200 to 400, so x = 285 hits both and sibling order
  // decides.
  Tap({285, 480}, {285, 480});
  EXPECT_EQ(log, (Log{"over.press", "over.release", "over.click"}));
  log.clear();
  // A canvas with a higher sorting order lies above, whatever the order they were made in.
  SceneObject* top = scene->CreateObject("Top");
  top->AddBehaviour<Canvas>()->sortingOrder = 10;
  AddButton(top, "top", 270, 480);
  // At x = 180 "under" and "top" overlap, while "over" starts at 200. Order 20 against 10 puts
  // "under" first; setting it to 0 below hands the same point to "top".
  canvas->sortingOrder = 20;
  Tap({180, 480}, {180, 480});  // on "under" only
  EXPECT_EQ(log, (Log{"under.press", "under.release", "under.click"}));
  log.clear();
  canvas->sortingOrder = 0;
  Tap({180, 480}, {180, 480});
  EXPECT_EQ(log, (Log{"top.press", "top.release", "top.click"}));
}

TEST_F(EventSystemTest, WhatCatchesPointers) {
  Button* b = AddButton(canvasObject, "b", 270, 480);
  // A label inside the button that catches pointers hands them to the button.
  SceneObject* label = AddRect(b->sceneObject(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  label->AddBehaviour<Text>("Go")->raycastTarget = true;
  // A label on its own does not catch pointers; an image does.
  SceneObject* note = AddRect(canvasObject, "Note", {0, 0}, {1, 0}, {0, 0}, {0, 100});
  note->AddBehaviour<Text>("+5.0");
  // Anchored to the top edge and 100 units tall, the panel covers y 910 to 960. The note covers y
  // 0 to 50 at the bottom, so the cases at 940 and 20 probe an image and a bare label.
  SceneObject* panel = AddRect(canvasObject, "Panel", {0, 1}, {1, 1}, {0, -100}, {0, 0});
  panel->AddBehaviour<Image>();

  Tap({270, 480}, {270, 480});
  EXPECT_EQ(log, (Log{"b.press", "b.release", "b.click"}));
  struct Case {
    Vec2 at;
    bool over;
  };
  const Case cases[] = {{{270, 480}, true}, {{270, 20}, false}, {{270, 940}, true}, {{10, 300}, false}};
  for (const Case& c : cases) {
    input.Push(PointerEvent::FingerDown(11, c.at));
    Frame();
    EXPECT_EQ(events.IsPointerOverGameObject(input.GetTouch(0).fingerId), c.over) << c.at.x << "," << c.at.y;
    input.Push(PointerEvent::FingerUp(11, c.at));
    Frame();
    // A touch is still reported in the frame of its release; the extra frame drops it before the
    // next case reads GetTouch(0).
    Frame();
  }
  // A group that lets pointers through, or an inactive panel, catches nothing.
  panel->AddBehaviour<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(events.RaycastAt({270, 940}), nullptr);
  // Deactivating the object also takes out its child label, which is a raycast target itself.
  b->sceneObject()->SetActive(false);
  EXPECT_EQ(events.RaycastAt({270, 480}), nullptr);
}

TEST_F(EventSystemTest, TwoFingersPressTwoButtonsIndependently) {
  AddButton(canvasObject, "a", 135, 480);
  AddButton(canvasObject, "b", 405, 480);
  input.Push(PointerEvent::FingerDown(1, {135, 480}));
  Frame();
  input.Push(PointerEvent::FingerDown(2, {405, 480}));
  Frame();
  input.Push(PointerEvent::FingerUp(1, {135, 480}));
  Frame();
  input.Push(PointerEvent::FingerUp(2, {405, 480}));
  Frame();
  // The buttons span x 35 to 235 and 305 to 505, so no point is shared. Lifting finger 1 completes
  // a's click while b stays held until finger 2 lifts.
  EXPECT_EQ(log, (Log{"a.press", "b.press", "a.release", "a.click", "b.release", "b.click"}));
}

TEST_F(EventSystemTest, TargetGraphicIsTintedByState) {
  Button* b = AddButton(canvasObject, "b", 270, 480);
  Frame();
  // AddButton never assigns targetGraphic; after a frame it is expected to be the Image on the
  // button's own object.
  EXPECT_EQ(b->targetGraphic, b->sceneObject()->GetBehaviour<Image>());
  EXPECT_EQ(b->targetGraphic->tint(), b->colors.normalColor);
  input.Push(PointerEvent::FingerDown(11, {270, 480}));
  Frame();
  EXPECT_EQ(b->targetGraphic->tint(), b->colors.pressedColor);
  // The finger is still down, so this checks that the disabled colour wins over the pressed one.
  b->interactable = false;
  Frame();
  EXPECT_EQ(b->targetGraphic->tint(), b->colors.disabledColor);
  // The graphic's own colour is left as authored.
  EXPECT_EQ(b->targetGraphic->color, Vec4(1, 0, 0, 1));
}

TEST_F(EventSystemTest, BindingsAreNotCopiedWithATemplate) {
  SceneObject tmpl("Tmpl");
  // Stretched over its parent with zero offsets, the copy fills the canvas and the tap at the
  // centre hits it.
  tmpl.AddBehaviour<RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* image = tmpl.AddBehaviour<Image>();
  auto* b = tmpl.AddBehaviour<Button>();
  b->targetGraphic = image;
  b->onClick.Add([this] { log.push_back("template"); });
  SceneObject* copy = Instantiate(tmpl, canvasObject);
  auto* cb = copy->GetBehaviour<Button>();
  // The reference to the template's image must be redirected to the copy's own image, or the copy
  // would tint the template.
  EXPECT_EQ(cb->targetGraphic, copy->GetBehaviour<Image>());
  cb->onClick.Add([this] { log.push_back("copy"); });
  Tap({270, 480}, {270, 480});
  // One entry proves both halves: the copy's binding ran, and the template's did not come along.
  EXPECT_EQ(log, (Log{"copy"}));
}

}  // namespace
