// The GLES 3 renderer, drawn headless and read back: scene colours, lighting, instancing, mesh
// updates, and the UI (images, fills, labels, the fade overlay) on top.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/scene/frame_loop.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/shader_program.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/render/gl_fixture.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;
using sinkhole::test::render::Bytes;
using sinkhole::test::render::ColorNear;

namespace {

const Vec4 kSky(0.2f, 0.3f, 0.5f, 1.0f);

class GlRendererTest : public sinkhole::test::render::GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    RenderSettings::Of(loop.runtime()).ambientSkyColor = Vec4(0.3f, 0.3f, 0.3f, 1.0f);
    RenderSettings::Of(loop.runtime()).ambientGroundColor = Vec4(0.3f, 0.3f, 0.3f, 1.0f);
    scene = loop.scenes().CreateScene("S");
  }

  Camera* AddCamera(Vec3 position, Vec3 target) {
    SceneObject* o = scene->CreateObject("Camera");
    o->tag = "MainCamera";
    o->transform().SetPosition(position);
    o->transform().LookAt(target);
    Camera* c = o->AddBehaviour<Camera>();
    c->backgroundColor = kSky;
    return c;
  }
  // The sun: white, intensity 0.6, travelling along `direction`.
  Light* AddLight(Vec3 direction) {
    SceneObject* o = scene->CreateObject("Sun");
    o->transform().SetForward(direction);
    Light* l = o->AddBehaviour<Light>();
    l->intensity = 0.6f;
    return l;
  }
  MeshRenderer* AddMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vec3 position) {
    SceneObject* o = scene->CreateObject("Mesh");
    o->transform().SetPosition(position);
    o->AddBehaviour<MeshFilter>(std::move(mesh));
    return o->AddBehaviour<MeshRenderer>(std::move(material));
  }
  SceneObject* AddCanvas(int sortingOrder = 0) {
    SceneObject* o = scene->CreateObject("Canvas");
    o->AddBehaviour<Canvas>()->sortingOrder = sortingOrder;
    return o;
  }
  // A rectangle of the given pixel rectangle (the 540 x 960 screen is half the reference).
  SceneObject* AddRect(SceneObject* parent, float x, float y, float w, float h) {
    SceneObject* o = parent->AddChild("Rect");
    o->AddBehaviour<RectTransform>()->SetLayout({0, 0}, {0, 0}, {x * 2, y * 2}, {(x + w) * 2, (y + h) * 2});
    return o;
  }
  // The lit shader's value for a surface of normal n: albedo x (ambient + light x wrap^2).
  static Vec4 Lit(Vec4 albedo, Vec3 normal, Vec3 lightDirection) {
    const float wrap = glm::dot(glm::normalize(normal), -glm::normalize(lightDirection)) * 0.5f + 0.5f;
    return Vec4(Vec3(albedo) * (0.3f + 0.6f * wrap * wrap), 1.0f);
  }

  FrameLoop loop;
  Scene* scene = nullptr;
};

TEST_F(GlRendererTest, KnownColoursAtKnownPlaces) {
  Camera* camera = AddCamera({0, 4, -8}, {0, 1, 0});
  const Vec3 sunDir(1, -1, 0);
  AddLight(sunDir);
  const Vec4 green(0.2f, 0.8f, 0.2f, 1.0f), grey(0.8f, 0.8f, 0.8f, 1.0f);
  AddMesh(sinkhole::test::render::MakeGroundQuad(40), std::make_shared<Material>("Lit", green), {0, 0, 0});
  // A box turned 45 degrees: the camera sees one face toward the sun and one away from it.
  MeshRenderer* box = AddMesh(sinkhole::test::render::MakeCube(), std::make_shared<Material>("Lit", grey), {0, 1, 0});
  box->transform().SetLocalScale(Vec3(2.0f));
  box->transform().SetEulerAngles({0, 45, 0});
  // A red button high on the screen, and a white one that is not interactable.
  SceneObject* canvas = AddCanvas();
  SceneObject* red = AddRect(canvas, 170, 800, 200, 100);
  red->AddBehaviour<Image>(Vec4(0.9f, 0.1f, 0.1f, 1.0f));
  red->AddBehaviour<Button>();
  SceneObject* off = AddRect(canvas, 20, 850, 100, 80);
  off->AddBehaviour<Image>(Vec4(1.0f));
  off->AddBehaviour<Button>()->interactable = false;
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());

  EXPECT_TRUE(ColorNear(At(270, 850), Bytes({0.9f, 0.1f, 0.1f, 1})));
  // Disabled tint (0.78 grey, half alpha) over the sky.
  EXPECT_TRUE(ColorNear(At(70, 890), Bytes(glm::mix(kSky, Vec4(0.78f), 0.5f))));
  // The ground in front of the box, and the sky above the horizon where no UI is.
  const Vec3 groundPx = camera->WorldToScreenPoint({-1, 0, -4});
  EXPECT_TRUE(ColorNear(At(int(groundPx.x), int(groundPx.y)), Bytes(Lit(green, {0, 1, 0}, sunDir))));
  EXPECT_TRUE(ColorNear(At(500, 700), Bytes(kSky)));
  // The box's two faces toward the camera: the one facing the light is clearly brighter.
  const Vec3 towardSun = box->transform().TransformDirection({0, 0, -1});   // (-0.7, 0, -0.7)
  const Vec3 awayFromSun = box->transform().TransformDirection({1, 0, 0});  // (0.7, 0, -0.7)
  const Vec3 litPx = camera->WorldToScreenPoint(Vec3(0, 1, 0) + towardSun * 0.9f + Vec3(0, 0.3f, 0));
  const Vec3 darkPx = camera->WorldToScreenPoint(Vec3(0, 1, 0) + awayFromSun * 0.9f + Vec3(0, 0.3f, 0));
  const glm::ivec4 lit = At(int(litPx.x), int(litPx.y)), dark = At(int(darkPx.x), int(darkPx.y));
  EXPECT_TRUE(ColorNear(lit, Bytes(Lit(grey, towardSun, sunDir))));
  EXPECT_TRUE(ColorNear(dark, Bytes(Lit(grey, awayFromSun, sunDir))));
  EXPECT_GT(lit.r, dark.r + 60);
}

TEST_F(GlRendererTest, NormalsStayUprightUnderShearAndMirroring) {
  Camera* camera = AddCamera({0, 4, -8}, {0, 1, 0});
  const Vec3 sunDir(0, -1, 1);
  AddLight(sunDir);
  const Vec4 grey(0.8f, 0.8f, 0.8f, 1.0f);
  auto material = std::make_shared<Material>("Lit", grey);
  // A turned cube under a parent stretched along x: the model matrix shears, and only the
  // inverse transpose keeps its face normal at right angles to the face.
  SceneObject* stretched = scene->CreateObject("Stretched");
  stretched->transform().SetPosition({1.5f, 1, 0});
  stretched->transform().SetLocalScale({2, 1, 1});
  SceneObject* turned = stretched->AddChild("Turned");
  turned->transform().SetLocalEulerAngles({0, 45, 0});
  turned->AddBehaviour<MeshFilter>(sinkhole::test::render::MakeCube());
  turned->AddBehaviour<MeshRenderer>(material);
  // The -z face's normal, from its two world edge vectors.
  const Mat4& model = turned->transform().localToWorldMatrix();
  const Vec3 faceNormal = glm::normalize(glm::cross(Vec3(model[0]), Vec3(model[1])));
  const Vec3 facePoint = turned->transform().TransformPoint({0, 0, -0.5f});
  // A cube mirrored in x, seen from above: its top must stay lit as a top.
  MeshRenderer* mirrored = AddMesh(sinkhole::test::render::MakeCube(), material, {-2, 1, -2});
  mirrored->transform().SetLocalScale({-1.5f, 1, 1});
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());

  const Vec3 facePx = camera->WorldToScreenPoint(facePoint);
  const Vec3 toward = glm::dot(faceNormal, camera->transform().position() - facePoint) > 0 ? faceNormal : -faceNormal;
  EXPECT_TRUE(ColorNear(At(int(facePx.x), int(facePx.y)), Bytes(Lit(grey, toward, sunDir))));
  const Vec3 topPx = camera->WorldToScreenPoint({-2, 1.5f, -2.1f});
  EXPECT_TRUE(ColorNear(At(int(topPx.x), int(topPx.y)), Bytes(Lit(grey, {0, 1, 0}, sunDir))));
}

TEST_F(GlRendererTest, CulledBackFacesLeaveTheFacesTowardTheCamera) {
  Camera* camera = AddCamera({0, 4, -8}, {0, 1, 0});
  const Vec3 sunDir(1, -1, 1);  // lights each near face unlike the far face behind it
  AddLight(sunDir);
  const Vec4 grey(0.8f, 0.8f, 0.8f, 1.0f);
  auto material = std::make_shared<Material>("Lit", grey);
  material->cullBackFaces = true;
  // The unit cube wound as the culling asks: the cross product of each triangle's edges out.
  auto cube = sinkhole::test::render::MakeCube();
  for (std::size_t t = 0; t + 2 < cube->triangles.size(); t += 3) std::swap(cube->triangles[t + 1], cube->triangles[t + 2]);
  // Turned 45 degrees as is, and mirrored in x: both show the faces toward the camera, lit as
  // those faces (a wrong winding would show the far faces from inside).
  for (const float mirror : {1.0f, -1.0f}) {
    MeshRenderer* box = AddMesh(cube, material, {mirror * 1.6f, 1, 0});
    box->transform().SetLocalScale(Vec3(1.5f * mirror, 1.5f, 1.5f));
    box->transform().SetEulerAngles({0, 45, 0});
  }
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());
  for (const float mirror : {1.0f, -1.0f}) {
    const Vec3 centre(mirror * 1.6f, 1, 0);
    const Quat turn = QuatFromEuler({0, 45, 0});
    for (const Vec3& local : {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(-1, 0, 0)}) {
      const Vec3 normal = turn * local;
      if (glm::dot(normal, camera->transform().position() - centre) <= 0.2f) continue;  // not in view
      const Vec3 px = camera->WorldToScreenPoint(centre + normal * 0.7f + Vec3(0, 0.3f, 0));
      EXPECT_TRUE(ColorNear(At(int(px.x), int(px.y)), Bytes(Lit(grey, normal, sunDir)))) << "mirror " << mirror;
    }
  }
}

// Corners that differ in normal or colour are blended across the surface and lit per
// fragment; flat triangles elsewhere in the same mesh do not make it flat.
TEST_F(GlRendererTest, NormalsAndColoursThatDifferAtTheCornersBlendAcrossTheSurface) {
  struct Case {
    const char* name;
    Vec3 leftNormal, rightNormal;
    Vec4 leftColor, rightColor;
  };
  const Case cases[] = {
      {"normals", {0, 1, 0}, {1, 0, 0}, Vec4(0.8f, 0.8f, 0.8f, 1), Vec4(0.8f, 0.8f, 0.8f, 1)},
      {"colours", {0, 1, 0}, {0, 1, 0}, Vec4(0.9f, 0.1f, 0.1f, 1), Vec4(0.1f, 0.1f, 0.9f, 1)},
  };
  Camera* camera = AddCamera({0, 0, -6}, {0, 0, 0});
  const Vec3 sunDir(0, -1, 0);
  AddLight(sunDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // First a flat triangle out of the way, then a 4 x 4 square facing the camera, its left
    // corners of one normal and colour, its right corners of the other.
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-2, 3, 0}, {-1.5f, 3, 0}, {-2, 3.5f, 0}, {-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}};
    mesh->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, c.leftNormal, c.leftNormal, c.rightNormal, c.rightNormal};
    mesh->colors = {Vec4(1), Vec4(1), Vec4(1), c.leftColor, c.leftColor, c.rightColor, c.rightColor};
    mesh->triangles = {0, 1, 2, 3, 4, 5, 3, 5, 6};
    mesh->RecalculateBounds();
    MeshRenderer* r = AddMesh(mesh, std::make_shared<Material>("Lit", Vec4(1)), {0, 0, 0});
    loop.Frame(1.0f / 60.0f);
    RenderAndRead(loop.runtime());
    for (const float t : {0.25f, 0.5f, 0.75f}) {
      // What the surface is at that place: the corners' values blended, then lit.
      const Vec3 normal = glm::mix(c.leftNormal, c.rightNormal, t);
      const Vec4 color = glm::mix(c.leftColor, c.rightColor, t);
      const Vec3 px = camera->WorldToScreenPoint({-2 + 4 * t, 0, 0});
      EXPECT_TRUE(ColorNear(At(int(px.x), int(px.y)), Bytes(Lit(color, normal, sunDir)))) << "at " << t;
    }
    SceneObject::Destroy(r->sceneObject());
  }
}

TEST_F(GlRendererTest, RepeatedMeshesDrawAsInstancesWithTheirOwnColours) {
  AddCamera({0, 12, -0.01f}, {0, 0, 0});  // straight down
  auto mesh = sinkhole::test::render::MakeCube();
  auto material = std::make_shared<Material>("Unlit", Vec4(1.0f));
  MaterialPropertyBlock block;
  for (int i = 0; i < 30; ++i) {
    MeshRenderer* r = AddMesh(mesh, material, {float(i % 6) - 2.5f, 0, float(i / 6) - 2.0f});
    r->transform().SetLocalScale(Vec3(0.8f));
    block.SetColor("_Color", i == 0 ? Vec4(1, 0, 0, 1) : Vec4(0, 0, 1, 1));
    r->SetPropertyBlock(block);
  }
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());
  EXPECT_EQ(renderer().lastFrameStats().drawCalls, 1);
  EXPECT_EQ(renderer().lastFrameStats().instances, 30);
  EXPECT_EQ(renderer().lastFrameStats().triangles, 30 * 12);
  Camera* c = Camera::main(loop.runtime());
  const Vec3 first = c->WorldToScreenPoint({-2.5f, 0.4f, -2.0f});
  const Vec3 other = c->WorldToScreenPoint({-1.5f, 0.4f, -2.0f});
  EXPECT_TRUE(ColorNear(At(int(first.x), int(first.y)), {255, 0, 0, 255}));
  EXPECT_TRUE(ColorNear(At(int(other.x), int(other.y)), {0, 0, 255, 255}));
  // A second material breaks the batch in two.
  Camera::main(loop.runtime())->sceneObject()->transform();  // (the camera stays)
  AddMesh(mesh, std::make_shared<Material>("Unlit", Vec4(0, 1, 0, 1)), {0, 0, 3});
  RenderAndRead(loop.runtime());
  EXPECT_EQ(renderer().lastFrameStats().drawCalls, 2);
}

TEST_F(GlRendererTest, ChangedMeshesAreUploadedAgainAndOnlyThen) {
  Camera* camera = AddCamera({0, 12, -0.01f}, {0, 0, 0});
  auto ground = sinkhole::test::render::MakeGroundQuad(2);
  AddMesh(ground, std::make_shared<Material>("Unlit", Vec4(1, 1, 0, 1)), {0, 0, 0});
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());
  const int uploads = renderer().meshUploads();
  const Vec3 centre = camera->WorldToScreenPoint({0, 0, 0});
  const Vec3 aside = camera->WorldToScreenPoint({2.5f, 0, 0});
  EXPECT_TRUE(ColorNear(At(int(centre.x), int(centre.y)), {255, 255, 0, 255}));
  EXPECT_TRUE(ColorNear(At(int(aside.x), int(aside.y)), Bytes(kSky)));
  RenderAndRead(loop.runtime());
  EXPECT_EQ(renderer().meshUploads(), uploads);
  // The ground is rebuilt: moved aside.
  for (Vec3& v : ground->vertices) v.x += 2.5f;
  ground->RecalculateBounds();
  RenderAndRead(loop.runtime());
  EXPECT_EQ(renderer().meshUploads(), uploads + 1);
  EXPECT_TRUE(ColorNear(At(int(centre.x), int(centre.y)), Bytes(kSky)));
  EXPECT_TRUE(ColorNear(At(int(aside.x), int(aside.y)), {255, 255, 0, 255}));
  // Rebuilt bigger (a wide box over the middle), then smaller again (a quad far aside): each
  // frame shows only the mesh as it is now.
  const auto box = sinkhole::test::render::MakeCube();
  ground->vertices = box->vertices;
  for (Vec3& v : ground->vertices) v *= Vec3(3, 1, 1);
  ground->normals = box->normals;
  ground->triangles = box->triangles;
  ground->RecalculateBounds();
  RenderAndRead(loop.runtime());
  EXPECT_TRUE(ColorNear(At(int(centre.x), int(centre.y)), {255, 255, 0, 255}));
  const auto small = sinkhole::test::render::MakeGroundQuad(1);
  ground->vertices = small->vertices;
  for (Vec3& v : ground->vertices) v.x -= 2.5f;
  ground->normals = small->normals;
  ground->triangles = small->triangles;
  ground->RecalculateBounds();
  RenderAndRead(loop.runtime());
  EXPECT_EQ(renderer().meshUploads(), uploads + 3);
  EXPECT_TRUE(ColorNear(At(int(centre.x), int(centre.y)), Bytes(kSky)));
  const Vec3 left = camera->WorldToScreenPoint({-2.5f, 0, 0});
  EXPECT_TRUE(ColorNear(At(int(left.x), int(left.y)), {255, 255, 0, 255}));
}

TEST_F(GlRendererTest, TransparentSurfacesBlendOverOpaqueOnes) {
  AddCamera({0, 12, -0.01f}, {0, 0, 0});
  AddMesh(sinkhole::test::render::MakeGroundQuad(4), std::make_shared<Material>("Unlit", Vec4(0, 0, 1, 1)), {0, 0, 0});
  auto glass = std::make_shared<Material>("Unlit", Vec4(1, 0, 0, 0.5f));
  glass->renderQueue = Material::kTransparentQueue;
  AddMesh(sinkhole::test::render::MakeGroundQuad(2), glass, {0, 1, 0});
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());
  const Vec3 p = Camera::main(loop.runtime())->WorldToScreenPoint({0, 1, 0});
  EXPECT_TRUE(ColorNear(At(int(p.x), int(p.y)), {128, 0, 128, 255}));
}

TEST_F(GlRendererTest, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera* main = AddCamera({0, 5, -5}, {0, 0, 0});
  Camera* inset = AddCamera({0, 5, -5}, {0, 0, 0});
  inset->sceneObject()->tag.clear();
  inset->rect = ViewportRect{0.5f, 0.0f, 0.5f, 0.5f};
  inset->backgroundColor = Vec4(1, 1, 1, 1);
  inset->depth = 1.0f;
  main->depth = 0.0f;
  loop.Frame(1.0f / 60.0f);
  RenderAndRead(loop.runtime());
  EXPECT_EQ(renderer().lastFrameStats().cameras, 2);
  EXPECT_TRUE(ColorNear(At(400, 100), {255, 255, 255, 255}));
  EXPECT_TRUE(ColorNear(At(100, 100), Bytes(kSky)));
  EXPECT_TRUE(ColorNear(At(400, 700), Bytes(kSky)));
}

TEST_F(GlRendererTest, ImagesFillHorizontallyVerticallyAndRadially) {
  SceneObject* canvas = AddCanvas();  // no camera: black behind
  const glm::ivec4 black(0, 0, 0, 255), white(255, 255, 255, 255);
  auto add = [&](float x, float y, FillMethod method, float amount, int origin) {
    auto* image = AddRect(canvas, x, y, 200, 200)->AddBehaviour<Image>(Vec4(1.0f));
    image->fillMethod = method;
    image->fillAmount = amount;
    image->fillOrigin = origin;
    return image;
  };
  add(20, 700, FillMethod::Horizontal, 0.5f, int(OriginHorizontal::Left));
  add(300, 700, FillMethod::Vertical, 0.25f, int(OriginVertical::Top));
  add(20, 400, FillMethod::Radial360, 0.25f, int(Origin360::Top));
  add(300, 400, FillMethod::Horizontal, 1.7f, 0);  // above 1: full
  auto* rounded = AddRect(canvas, 20, 100, 200, 200)->AddBehaviour<Image>(Vec4(1.0f));
  rounded->cornerRadius = 80;  // canvas units: 40 pixels
  RenderAndRead(loop.runtime());

  struct Case {
    int x, y;
    glm::ivec4 want;
  };
  const Case cases[] = {
      {70, 800, white}, {170, 800, black},    // left half shown
      {400, 880, white}, {400, 800, black},   // top quarter shown
      {170, 550, white}, {70, 550, black},    // upper-right quadrant (clockwise from the top)
      {170, 450, black}, {70, 450, black},
      {490, 410, white},                      // overfilled: all of it
      {120, 200, white}, {22, 102, black}, {218, 298, black}, {22, 200, white},  // round corners
  };
  for (const Case& c : cases) EXPECT_TRUE(ColorNear(At(c.x, c.y), c.want)) << "at " << c.x << ", " << c.y;
}

TEST_F(GlRendererTest, LabelsDrawTheirTextAlignedInTheirRectangle) {
  SceneObject* canvas = AddCanvas();
  auto addLabel = [&](float y, TextAnchor anchor, bool bold) {
    auto* label = AddRect(canvas, 20, y, 500, 100)->AddBehaviour<Text>("Level3", 80);  // 40 px
    label->alignment = anchor;
    label->bold = bold;
    label->color = Vec4(1, 0, 0, 1);
    return label;
  };
  addLabel(800, TextAnchor::MiddleCenter, false);
  addLabel(600, TextAnchor::UpperLeft, false);
  addLabel(400, TextAnchor::MiddleCenter, true);
  AddRect(canvas, 20, 500, 500, 40)->AddBehaviour<Text>("small", 30)->color = Vec4(0, 0, 0, 1);  // black on black
  RenderAndRead(loop.runtime());
  // Faces and sizes share one glyph page: every label in one draw.
  EXPECT_EQ(renderer().lastFrameStats().uiDrawCalls, 1);
  const glm::ivec4 black(0, 0, 0, 255);

  // Ink bounds of each label's band.
  auto bounds = [&](int y0) {
    int x0 = 10000, x1 = -1, yl = 10000, yh = -1, ink = 0, maxRed = 0, maxGreen = 0;
    for (int y = y0 - 20; y < y0 + 120; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const glm::ivec4 c = At(x, y);
        if (c.r < 40) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), yl = std::min(yl, y), yh = std::max(yh, y);
        ink += c.r;
        maxRed = std::max(maxRed, c.r), maxGreen = std::max(maxGreen, c.g);
      }
    return std::array<int, 7>{x0, x1, yl, yh, ink, maxRed, maxGreen};
  };
  const auto centred = bounds(800), upperLeft = bounds(600), bold = bounds(400);
  ASSERT_GT(centred[4], 0) << "no text drawn";
  EXPECT_GT(centred[5], 240);   // the label's red
  EXPECT_LT(centred[6], 20);
  EXPECT_NEAR((centred[0] + centred[1]) / 2.0, 270.0, 4.0);  // centred in x = 20..520
  EXPECT_NEAR((centred[2] + centred[3]) / 2.0, 850.0, 8.0);  // and in y = 800..900
  EXPECT_GT(centred[1] - centred[0], 100);                   // "Level3" at 40 px is wide
  EXPECT_LT(centred[3] - centred[2], 45);
  EXPECT_NEAR(upperLeft[0], 22, 4);                          // starts at the left edge
  EXPECT_GT(upperLeft[3], 680);                              // sits at the top (y = 600..700)
  EXPECT_GT(bold[4], centred[4] * 6 / 5);                    // bold carries more ink
  // Nothing outside the rectangles' bands.
  EXPECT_EQ(CountDifferent(0, 0, kWidth, 380, black), 0);
}

TEST_F(GlRendererTest, DamagedFontsAreNamedAndTheGameDrawsOnWithTheFaceLeft) {
  const sinkhole::test::TempDir dir;
  const std::string empty = dir / "empty.ttf";
  const std::string truncated = dir / "truncated.ttf";
  std::ofstream(empty, std::ios::binary).close();
  {
    std::ifstream in(FontLibrary::kRegularPath, std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(truncated, std::ios::binary) << head;
  }
  SceneObject* canvas = AddCanvas();
  auto* label = AddRect(canvas, 20, 400, 500, 100)->AddBehaviour<Text>("Level3", 80);
  label->color = Vec4(1, 0, 0, 1);
  auto inkWith = [&](const std::string& regular, const std::string& bold) {
    GlRenderer r(GlRendererOptions{.msaaSamples = 0, .regularFont = regular, .boldFont = bold});
    std::string error;
    EXPECT_TRUE(r.Init(&error)) << error;  // a font never stops the renderer
    r.Render(loop.runtime(), kWidth, kHeight);
    pixels_ = r.ReadPixelsRGBA(kWidth, kHeight);
    return CountDifferent(0, 380, kWidth, 520, glm::ivec4(0, 0, 0, 255), 40);
  };
  {
    sinkhole::test::LogLines log;
    EXPECT_GT(inkWith(empty, FontLibrary::kBoldPath), 500) << "the bold face draws the regular label";
    EXPECT_EQ(log.errors(), 1);
    EXPECT_EQ(log.Containing(empty), 1);
    EXPECT_EQ(log.Containing("the other face draws in its place"), 1);
  }
  {
    sinkhole::test::LogLines log;
    EXPECT_EQ(inkWith(truncated, empty), 0);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_EQ(log.Containing(truncated), 1);
    EXPECT_EQ(log.Containing(empty), 1);
    EXPECT_EQ(log.Containing("labels will not be drawn"), 1);
  }
}

TEST_F(GlRendererTest, FadeOverlayCoversEverythingByItsAlpha) {
  AddCamera({0, 5, -5}, {0, 0, 0});
  SceneObject* overlay = AddCanvas(100);
  SceneObject* panel = AddCanvas(0);  // enabled later, drawn below all the same
  AddRect(panel, 170, 400, 200, 100)->AddBehaviour<Image>(Vec4(1, 1, 1, 1));
  auto* group = overlay->AddBehaviour<CanvasGroup>();
  SceneObject* cover = overlay->AddChild("Cover");
  cover->AddBehaviour<RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
  cover->AddBehaviour<Image>(Vec4(0, 0, 0, 1));
  for (const float alpha : {1.0f, 0.5f, 0.0f}) {
    group->alpha = alpha;
    loop.Frame(1.0f / 60.0f);
    RenderAndRead(loop.runtime());
    EXPECT_TRUE(ColorNear(At(270, 450), Bytes(Vec4(1.0f) * (1 - alpha)))) << alpha;
    EXPECT_TRUE(ColorNear(At(270, 900), Bytes(kSky * (1 - alpha)))) << alpha;
  }
}

TEST_F(GlRendererTest, PixelsComeTopRowFirst) {
  SceneObject* canvas = AddCanvas();
  AddRect(canvas, 0, 950, 540, 10)->AddBehaviour<Image>(Vec4(1, 0, 0, 1));
  AddRect(canvas, 0, 0, 540, 10)->AddBehaviour<Image>(Vec4(0, 1, 0, 1));
  const std::vector<std::uint8_t> px = RenderAndRead(loop.runtime());
  ASSERT_EQ(px.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_EQ(px[0], 255);  // first pixel: red, the top row
  EXPECT_EQ(px[1], 0);
  const std::size_t last = px.size() - 4;
  EXPECT_EQ(px[last], 0);  // last pixel: green, the bottom row
  EXPECT_EQ(px[last + 1], 255);
}

TEST_F(GlRendererTest, ShaderErrorsNameTheProgramAndStage) {
  std::string error;
  const char* vs = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fs = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = undefinedThing; }\n";
  EXPECT_EQ(ShaderProgram::Build("broken", vs, fs, &error), nullptr);
  EXPECT_NE(error.find("shader 'broken'"), std::string::npos) << error;
  EXPECT_NE(error.find("fragment"), std::string::npos) << error;
  EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
  const char* good = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  EXPECT_NE(ShaderProgram::Build("fine", vs, good, &error), nullptr);
}

}  // namespace
