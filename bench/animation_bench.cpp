// Animation costs per frame: advancing 300 figures' controllers (playing in step, out of step and
// cross-fading) and baking a skinned mesh, with the heap allocations per iteration counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/animation/skeleton.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "bench/alloc_report.hpp"

namespace {
using sinkhole::bench::ReportAllocations;
using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

using namespace engine;

// Prepares a scene, runs the measured call a few times untimed, then reads the allocation tally
// and enters the timed loop; the tally's growth over the loop, divided by the iterations, is what
// gets reported. The controller benchmarks share Crowd and differ in what they ask of its
// controllers before the loop. The bake benchmark uses one figure and no AnimationSystem, turning
// its bones by hand.
constexpr int kBones = 10;

// A figure's small skeleton: hips, spine, head, two arms of two bones, a leg of two
// bones and one of one.
std::vector<BoneDesc> Bones() {
  // Entry i is the parent of bone i, with -1 for the root: bone 4 hangs from 3, and 3 from 1.
  // Raising kBones without adding entries would zero-fill the rest and hang them from bone 0.
  const int parents[kBones] = {-1, 0, 1, 1, 3, 1, 5, 0, 7, 0};
  std::vector<BoneDesc> bones;
  for (int i = 0; i < kBones; ++i) bones.push_back({"b" + std::to_string(i), parents[i], Vec3(0, 0.2f, 0)});
  return bones;
}

// A 1 s looping clip keying every bone's position and rotation ten times a second.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float amplitude) {
  auto clip = std::make_shared<AnimationClip>(name, 1.0f, true);
  // A scratch figure, needed only to work out the bones' paths. The keys hold path strings, so the
  // clip outlives it and fits the figures in Crowd, which are built from the same Bones().
  SceneObject figure("Figure");
  const auto bones = BuildSkeleton(figure, Bones());
  for (int b = 0; b < kBones; ++b) {
    const std::string path = BonePath(figure.transform(), *bones[static_cast<std::size_t>(b)]);
    // Eleven keys, so that both ends of the clip are keyed. At k = 5, t is 0.5 and the height
    // 0.25; each bone's swing runs one radian ahead of the bone before it.
    for (int k = 0; k <= 10; ++k) {
      const float t = static_cast<float>(k) / 10.0f;
      clip->AddRotationKey(path, t, glm::angleAxis(amplitude * std::sin(6.28f * t + static_cast<float>(b)), Vec3(1, 0, 0)));
      clip->AddPositionKey(path, t, Vec3(0, 0.2f + 0.01f * static_cast<float>(k), 0));
    }
  }
  return clip;
}

// The member order matters: `system` is built from loop's runtime, so `loop` must come first and
// is destroyed after it. `controllers` holds plain pointers to behaviours on the scene's figures.
struct Crowd {
  FrameLoop loop;
  AnimationSystem system{loop.runtime()};
  std::vector<AnimationController*> controllers;
  explicit Crowd(int figures) {
    Scene* scene = loop.scenes().CreateScene("S");
    // Built once and shared by all figures, so a figure adds a skeleton and a controller but no
    // keys of its own.
    auto idle = Clip("Idle", 0.2f), run = Clip("Run", 0.8f);
    for (int i = 0; i < figures; ++i) {
      SceneObject* f = scene->CreateObject("Figure");
      BuildSkeleton(*f, Bones());
      auto* c = f->AddBehaviour<AnimationController>();
      c->AddState("Idle", idle);
      c->AddState("Run", run);
      controllers.push_back(c);
    }
    for (int i = 0; i < 3; ++i) system.Advance(1.0f / 60.0f);  // bind and warm up
  }
};

// Nothing calls Play, and every controller has had the same steps since it was added, so the whole
// crowd stays at one time in one state.
void BM_AdvanceControllers(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  const Allocations before = AllocationTally();
  for (auto _ : state) crowd.system.Advance(1.0f / 60.0f);
  ReportAllocations(state, "frame", AllocationTally() - before, double(state.iterations()));
}
BENCHMARK(BM_AdvanceControllers)->Arg(300)->Unit(benchmark::kMicrosecond);

// Each figure at a time of its own (as fighters released one by one run): no shared sample.
void BM_AdvanceControllersOutOfStep(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  const auto n = static_cast<float>(crowd.controllers.size());
  // Spreads the start times evenly over the 1 s clip: of 300 figures, number 75 starts at 0.25 and
  // the last just short of 1.
  for (std::size_t i = 0; i < crowd.controllers.size(); ++i)
    crowd.controllers[i]->Play("Run", 0, static_cast<float>(i) / n);
  // One untimed step, so that the work of switching state falls before the tally is read.
  crowd.system.Advance(1.0f / 60.0f);
  const Allocations before = AllocationTally();
  for (auto _ : state) crowd.system.Advance(1.0f / 60.0f);
  ReportAllocations(state, "frame", AllocationTally() - before, double(state.iterations()));
}
BENCHMARK(BM_AdvanceControllersOutOfStep)->Arg(300)->Unit(benchmark::kMicrosecond);

// The blend must not end while the timer runs: at 1/60 s a step, a fade of 1e6 s lasts 60 million
// iterations.
void BM_AdvanceControllersCrossFading(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  for (AnimationController* c : crowd.controllers) c->CrossFade("Run", 1e6f);  // fades for the whole run
  crowd.system.Advance(1.0f / 60.0f);
  crowd.system.Advance(1.0f / 60.0f);
  const Allocations before = AllocationTally();
  for (auto _ : state) crowd.system.Advance(1.0f / 60.0f);
  ReportAllocations(state, "frame", AllocationTally() - before, double(state.iterations()));
}
BENCHMARK(BM_AdvanceControllersCrossFading)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_BakeMesh(benchmark::State& state) {
  SceneObject figure("Figure");
  const auto bones = BuildSkeleton(figure, Bones());
  auto mesh = std::make_shared<Mesh>();
  const int n = static_cast<int>(state.range(0));
  for (int v = 0; v < n; ++v) {
    const int b = v % kBones;
    mesh->vertices.push_back(
        Vec3(0.1f * static_cast<float>(v % 7), 0.2f * static_cast<float>(b), 0.05f * static_cast<float>(v % 3)));
    mesh->normals.push_back(Vec3(0, 0, 1));
    mesh->tangents.push_back(Vec4(1, 0, 0, 1));
    // Two bones share each vertex, with weights that add up to 1; vertex 19 takes 0.7 from bone 9
    // and 0.3 from bone 0. The unused slots have weight 0.
    mesh->boneIndices.push_back({b, (b + 1) % kBones, 0, 0});
    mesh->boneWeights.push_back({0.7f, 0.3f, 0, 0});
  }
  auto* skin = figure.AddBehaviour<SkinnedMeshRenderer>();
  skin->sharedMesh = mesh;
  skin->bones = bones;
  // Must run while the bones are still at rest. Captured after the turn below, the bind poses
  // would match the pose and the bake would deform nothing.
  skin->CaptureBindPoses();
  // The turns add up along a chain, as they share an axis: bone 2, under 1 and 0, ends up at 0.9
  // rad.
  for (std::size_t i = 0; i < bones.size(); ++i) bones[i]->SetLocalRotation(glm::angleAxis(0.3f, Vec3(1, 0, 0)));
  Mesh out;
  // Sizes the arrays of `out`, which the loop then bakes into again.
  skin->BakeMesh(out);
  const Allocations before = AllocationTally();
  for (auto _ : state) {
    skin->BakeMesh(out);
    benchmark::DoNotOptimize(out.vertices.data());
  }
  ReportAllocations(state, "bake", AllocationTally() - before, double(state.iterations()));
}
BENCHMARK(BM_BakeMesh)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
