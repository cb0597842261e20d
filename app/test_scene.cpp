// The test scene: camera, light, ground, figures, and the panel with its button and label.
#include "app/test_scene.hpp"

#include "app/test_meshes.hpp"
#include "engine/core/screen.hpp"
#include "engine/player/player.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace sinkhole_app {

using namespace engine;

namespace {

const Vec3 kCameraPosition{0.0f, 7.5f, -9.5f};
const Vec3 kCameraTarget{0.0f, 0.0f, 1.0f};
// The light comes from high up behind the figures: tops are lit, the sides toward the camera
// are in shade.
const Vec3 kLightDirection{0.3f, -1.0f, -0.45f};
// The centre's height is half of kBigBoxSize.y, so the box stands on the ground. Two probes are
// derived from these constants and follow when they change.
const Vec3 kBigBoxCenter{-1.8f, 1.0f, 2.0f};
const Vec3 kBigBoxSize{2.4f, 2.0f, 2.4f};
// Projected without testing what stands in front, so keep boxes and figures from covering this
// ground point in the camera's view.
const Vec3 kGroundProbe{2.0f, 0.0f, 6.5f};
const Vec4 kPlayerColor{0.25f, 0.45f, 0.95f, 1.0f};
const Vec4 kEnemyColor{0.90f, 0.25f, 0.22f, 1.0f};

SceneObject* AddMesh(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, const Vec4& color,
                     const Vec3& position) {
  SceneObject* o = scene.CreateObject(name);
  o->transform().SetPosition(position);
  o->AddBehaviour<MeshFilter>(std::move(mesh));
  o->AddBehaviour<MeshRenderer>(std::make_shared<Material>("Lit", color));
  return o;
}

SceneObject* AddRect(SceneObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
                     Vec2 offsetMax) {
  SceneObject* o = parent->AddChild(name);
  o->AddBehaviour<RectTransform>()->SetLayout(anchorMin, anchorMax, offsetMin, offsetMax);
  return o;
}

void BuildWorld(Scene& scene) {
  // ProbeTestScene looks this object up by name, so the two must change together.
  SceneObject* cam = scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition(kCameraPosition);
  // LookAt aims from the current position, so it comes after SetPosition.
  cam->transform().LookAt(kCameraTarget);
  Camera* camera = cam->AddBehaviour<Camera>();
  camera->fieldOfView = 50.0f;
  camera->backgroundColor = Vec4(0.55f, 0.75f, 0.95f, 1.0f);

  SceneObject* sun = scene.CreateObject("Directional Light");
  sun->transform().SetForward(kLightDirection);
  sun->AddBehaviour<Light>()->intensity = 1.0f;

  AddMesh(scene, "Ground", MakePlane(80.0f), kGroundColor, Vec3(0.0f));
  AddMesh(scene, "Big Box", MakeBox(kBigBoxSize), kBigBoxColor, kBigBoxCenter);
  AddMesh(scene, "Small Box", MakeBox(Vec3(1.0f)), kBigBoxColor, Vec3(1.6f, 0.5f, 3.6f));
  // Figures of three sizes: the player's in blue, the enemies' in red.
  struct Figure {
    float radius, height;
    // The point on the ground under the figure; the loop raises the centred capsule by half its
    // height, 0.95 for the 1.9 one.
    Vec3 at;
    bool enemy;
  };
  const Figure figures[] = {
      {0.25f, 0.9f, {0.6f, 0.0f, -0.6f}, false},
      {0.35f, 1.3f, {1.6f, 0.0f, 0.6f}, false},
      {0.50f, 1.9f, {-0.4f, 0.0f, 5.0f}, true},
      {0.35f, 1.3f, {3.0f, 0.0f, 2.2f}, true},
  };
  for (const Figure& f : figures) {
    AddMesh(scene, f.enemy ? "Enemy" : "Figure", MakeCapsule(f.radius, f.height),
            f.enemy ? kEnemyColor : kPlayerColor, f.at + Vec3(0.0f, f.height * 0.5f, 0.0f));
  }
}

// The nested names matter: BuildTestScene finds the counter at Canvas/Panel and ProbeTestScene
// finds the button at Canvas/Panel/Button.
TapCounter* BuildPanel(Scene& scene) {
  SceneObject* canvasObject = scene.CreateObject("Canvas");
  canvasObject->AddBehaviour<Canvas>();
  // A panel across the bottom of the screen (canvas units of the 1080 x 1920 reference).
  SceneObject* panel = AddRect(canvasObject, "Panel", {0, 0}, {1, 0}, {40, 60}, {-40, 560});
  Image* panelImage = panel->AddBehaviour<Image>(kPanelColor);
  panelImage->cornerRadius = 32.0f;
  // In the 500-unit-high panel the label takes 300 to 460 from the bottom and the button 70 to
  // 250, which leaves 50 between them.
  SceneObject* labelObject = AddRect(panel, "Label", {0, 1}, {1, 1}, {40, -200}, {-40, -40});
  Text* label = labelObject->AddBehaviour<Text>(TapLabel(0), 64);
  label->bold = true;
  SceneObject* buttonObject = AddRect(panel, "Button", {0.5f, 0}, {0.5f, 0}, {-240, 70}, {240, 250});
  Image* buttonImage = buttonObject->AddBehaviour<Image>(kButtonColor);
  buttonImage->cornerRadius = 40.0f;
  Button* button = buttonObject->AddBehaviour<Button>();
  button->targetGraphic = buttonImage;

  TapCounter* counter = panel->AddBehaviour<TapCounter>();
  // The button must be set before Start runs, which returns without subscribing when there is
  // none.
  counter->button = button;
  counter->label = label;
  return counter;
}

}  // namespace

// Gives "Tap the button" for 0, "Tapped 1 time" for 1 and "Tapped 2 times" for 2.
std::string TapLabel(int taps) {
  if (taps == 0) return "Tap the button";
  return "Tapped " + std::to_string(taps) + (taps == 1 ? " time" : " times");
}

void TapCounter::Start() {
  if (!button) return;
  // The handler holds this counter's address, so the button must not be clicked after the counter
  // is gone. Taps are counted even without a label.
  button->onClick += [this] {
    ++taps;
    if (label) label->text = TapLabel(taps);
  };
}

// The pointers name other behaviours; the map turns them to the clone's own button and label, so a
// cloned panel does not count the original's taps.
void TapCounter::OnCloned(const CloneMap& map) {
  map.Remap(button);
  map.Remap(label);
}

// Registers the scene once per runtime but loads it on each call. The counter is found again by
// path, because the registered builder drops BuildPanel's result; null means the scene, the panel
// or the counter was not found.
TapCounter* BuildTestScene(Runtime& runtime) {
  SceneManager& scenes = runtime.scenes();
  if (!scenes.IsRegistered(kTestSceneName)) {
    scenes.Register(kTestSceneName, [](Scene& scene) {
      BuildWorld(scene);
      BuildPanel(scene);
    });
  }
  Scene* scene = scenes.LoadNow(kTestSceneName);
  SceneObject* panel = scene ? scene->Find("Canvas/Panel") : nullptr;
  return panel ? panel->GetBehaviour<TapCounter>() : nullptr;
}

TapCounter* BuildTestScene(Player& player) { return BuildTestScene(player.runtime()); }

// Builds the scene in a runtime of its own, apart from the caller's, and only plain screen
// positions leave it.
TestSceneProbes ProbeTestScene(int width, int height) {
  TestSceneProbes probes;
  {
    Runtime runtime;
    // Set before the scene is built, so that the layout and the projections share one screen size.
    runtime.screen().SetSize(width, height);
    BuildTestScene(runtime);
    Scene* scene = runtime.scenes().activeScene();
    const Camera* camera = scene->Find("Main Camera")->GetBehaviour<Camera>();
    auto project = [&](const Vec3& world) {
      const Vec3 p = camera->WorldToScreenPoint(world, width, height);
      return Vec2(p.x, p.y);
    };
    probes.ground = project(kGroundProbe);
    // The middle of the top face, (-1.8, 2, 2), then of the face toward the camera, (-1.8, 1,
    // 0.8), as the camera stands at negative z.
    probes.boxTop = project(kBigBoxCenter + Vec3(0.0f, kBigBoxSize.y * 0.5f, 0.0f));
    probes.boxFront = project(kBigBoxCenter - Vec3(0.0f, 0.0f, kBigBoxSize.z * 0.5f));
    RectTransform* buttonRect = scene->Find("Canvas/Panel/Button")->GetBehaviour<RectTransform>();
    const Rect r = buttonRect->pixelRect();
    probes.buttonCenter = Vec2(r.centerX(), r.centerY());
  }
  return probes;
}

}  // namespace sinkhole_app
