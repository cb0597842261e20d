// Rendering and UI costs: the canvas walk (layout, draw list, tints), the event system's frame,
// and a full frame of 300 instanced figures, a ground and a UI panel drawn by the GLES 3
// renderer into SDL's offscreen surface (Mesa llvmpipe: the GPU work runs on the CPU here).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/input/input.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_walk.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/text.hpp"

using namespace engine;

namespace {

// A panel like the game's: 20 rows of a button (image + label) and a gauge: 80 graphics.
void BuildUi(Scene& scene) {
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddBehaviour<Canvas>();
  for (int i = 0; i < 20; ++i) {
    SceneObject* row = canvas->AddChild("Row");
    // Rows are 80 high with a gap of 10: row 0 spans 40 to 120, row 1 spans 130 to 210. Sideways
    // they stretch with the canvas, 40 in from either edge.
    row->AddBehaviour<RectTransform>()->SetLayout({0, 0}, {1, 0}, {40, 40.0f + static_cast<float>(i * 90)}, {-40, 120.0f + static_cast<float>(i * 90)});
    SceneObject* button = row->AddChild("Button");
    button->AddBehaviour<RectTransform>()->SetLayout({0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    button->AddBehaviour<Image>(Vec4(0.9f, 0.5f, 0.1f, 1))->cornerRadius = 20;
    button->AddBehaviour<Button>();
    SceneObject* label = button->AddChild("Label");
    label->AddBehaviour<RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
    label->AddBehaviour<Text>("Level" + std::to_string(i), 48);
    SceneObject* gauge = row->AddChild("Gauge");
    gauge->AddBehaviour<RectTransform>()->SetLayout({0.5f, 0}, {1, 1}, {20, 10}, {0, -10});
    // The fill grows by 0.05 a row, from empty in row 0 to 0.95 in row 19, so the gauges all
    // differ.
    gauge->AddBehaviour<Image>(Vec4(1))->fillAmount = 0.01f * float(i * 5);
    SceneObject* count = gauge->AddChild("Count");
    count->AddBehaviour<RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
    count->AddBehaviour<Text>(std::to_string(i * 7) + "$", 40);
  }
}

void BM_CanvasWalk(benchmark::State& state) {
  FrameLoop loop;
  BuildUi(*loop.scenes().CreateScene("UI"));
  // Kept across the iterations, so whatever storage it holds on to is reused. The UI does not
  // change between runs, which makes this the cost of walking a still canvas.
  CanvasWalk walk;
  for (auto _ : state) {
    walk.Run(loop.runtime());
    benchmark::DoNotOptimize(walk.items().data());
  }
  state.counters["graphics"] = double(walk.items().size());
}
BENCHMARK(BM_CanvasWalk);

void BM_EventSystemFrame(benchmark::State& state) {
  FrameLoop loop;
  Input input(loop.runtime());
  EventSystem events(loop.runtime());
  input.Install(loop);
  BuildUi(*loop.scenes().CreateScene("UI"));
  input.Push(PointerEvent::FingerDown(1, {100, 300}));
  input.Push(PointerEvent::FingerDown(2, {400, 700}));
  // The first update takes in both presses; the second carries them past the frame they began in.
  // The loop calls no further update, so each Process call meets the same input.
  input.Update(1.0f / 60.0f);
  input.Update(1.0f / 60.0f);  // both held
  for (auto _ : state) events.Process();
}
BENCHMARK(BM_EventSystemFrame);

// Owns a hidden window and its GL context. The constructor reports failure through a null
// `context` and the text in `error`, so callers must check `context` before any GL call.
struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;
  GlContext(int w, int h) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    // Covers both failures: without a window no context is tried, and SDL's last error is then the
    // window's.
    if (!context) error = SDL_GetError();
  }
  ~GlContext() {
    // The context goes before the window it was made for, and the video subsystem last.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// A cube of side 1 around the origin. Each face has four vertices of its own, 24 in all, because a
// corner shared between faces could carry only one normal.
std::shared_ptr<Mesh> Cube() {
  auto m = std::make_shared<Mesh>();
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Picks an axis at right angles to the normal, x for the top and bottom faces and y for the
    // others; the cross product gives the second. For n = +x, u is +y and v is +z.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), v = glm::cross(n, u);
    // Taken before the face's corners are added, so the indices below refer to them: the third
    // face starts at 8 and uses 8, 9, 10 and 8, 10, 11.
    const auto b = std::uint32_t(m->vertices.size());
    for (const Vec2 c : {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)}) {
      m->vertices.push_back(n * 0.5f + (u * c.x + v * c.y) * 0.5f);
      m->normals.push_back(n);
    }
    m->triangles.insert(m->triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  m->RecalculateBounds();
  return m;
}

// One frame at 540 x 960: 300 figures (3 kinds x 2 colours), a ground re-uploaded every frame
// (as the opening rebuild does), the UI panel; arg 1 = multisampling samples.
void BM_GlFrame(benchmark::State& state) {
  const int w = 540, h = 960;
  // Declared ahead of the renderer and so destroyed after it: the context still exists while the
  // renderer is torn down.
  GlContext gl(w, h);
  if (!gl.context) {
    state.SkipWithError(("no GLES 3 context: " + gl.error).c_str());
    return;
  }
  FrameLoop loop;
  Scene* scene = loop.scenes().CreateScene("S");
  SceneObject* cam = scene->CreateObject("Camera");
  cam->transform().SetPosition({0, 14, -12});
  cam->transform().LookAt({0, 0, 2});
  cam->AddBehaviour<Camera>();
  scene->CreateObject("Sun")->AddBehaviour<Light>()->transform().SetForward({0.3f, -1, 0.4f});
  auto ground = std::make_shared<Mesh>();
  ground->vertices = {{-10, 0, -10}, {-10, 0, 20}, {10, 0, 20}, {10, 0, -10}};
  ground->triangles = {0, 1, 2, 0, 2, 3};
  SceneObject* g = scene->CreateObject("Ground");
  // The filter is given a bare pointer; the local `ground` keeps the mesh alive through the loop
  // and is also what marks it changed there.
  g->AddBehaviour<MeshFilter>()->SetSharedMesh(ground.get());
  g->AddBehaviour<MeshRenderer>(std::make_shared<Material>("Lit", Vec4(0.4f, 0.7f, 0.4f, 1)));
  // Equal in shape but three separate mesh objects, so the renderer has three kinds to tell apart.
  std::shared_ptr<Mesh> kinds[3] = {Cube(), Cube(), Cube()};
  std::shared_ptr<Material> colours[2] = {std::make_shared<Material>("Lit", Vec4(0.2f, 0.4f, 0.9f, 1)),
                                          std::make_shared<Material>("Lit", Vec4(0.9f, 0.3f, 0.2f, 1))};
  for (int i = 0; i < 300; ++i) {
    SceneObject* o = scene->CreateObject("Figure");
    // Twenty to a row, 15 rows, all within the ground: figure 45 stands at x = -4.5, z = 0.4.
    o->transform().SetPosition({float(i % 20) - 9.5f, 0.5f, float(i / 20) * 1.2f - 2});
    o->transform().SetLocalScale(Vec3(0.4f + 0.2f * float(i % 3)));
    o->AddBehaviour<MeshFilter>(kinds[i % 3]);
    // The colour changes every three figures while the mesh changes with each one, so the six
    // pairs of mesh and material get 50 figures apiece.
    o->AddBehaviour<MeshRenderer>(colours[(i / 3) % 2]);
  }
  BuildUi(*scene);
  GlRendererOptions options;
  options.msaaSamples = int(state.range(0));
  GlRenderer renderer(options);
  std::string error;
  // Needs a current GL context, which SDL_GL_CreateContext has already made current on this
  // thread.
  if (!renderer.Init(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    ground->MarkChanged();
    renderer.Render(loop.runtime(), w, h);
    // Waits until GL has finished the frame. Without it the timer could stop once the commands
    // were handed over, with the drawing still to do.
    glFinish();
  }
  // These describe the last frame drawn, not a sum over the iterations.
  state.counters["draws"] = renderer.lastFrameStats().drawCalls;
  state.counters["uiDraws"] = renderer.lastFrameStats().uiDrawCalls;
  state.counters["instances"] = double(renderer.lastFrameStats().instances);
  state.counters["one_blit"] = renderer.resolvesIntoTarget() ? 1 : 0;  // resolved straight into the target
}
BENCHMARK(BM_GlFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the video driver is chosen before a benchmark
// starts SDL.
int main(int argc, char** argv) {
  // The 0 keeps a driver already set in the environment, so another one can be picked from
  // outside.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
