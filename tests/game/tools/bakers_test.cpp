// The three animation bakers: sample counts, texture sizes and names, the kernel's dispatch, the
// textures against the skinned mesh's own poses, the animator's frame-by-frame order, and Reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_texture.hpp"
#include "game/tools/animation_clip_texture_baker.hpp"
#include "game/tools/animation_texture_baker.hpp"
#include "game/tools/animator_texture_baker.hpp"
#include "game/tools/clip_texture_bake.hpp"
#include "game/tools/info_tex_gen.hpp"
#include "game/tools/procedural_figure.hpp"
#include "tests/game/tools/bake_fixture.hpp"

namespace {

using engine::Vec3;
using Mallow::BakedClipTextures;

// Half floats keep 11 significant bits: about 1e-3 for values up to 2.
constexpr float kHalf = 2e-3f;

TEST(BakeSizes, SamplesAreAboutTwentyASecondRoundedUpToAPowerOfTwo) {
  struct Case {
    float length;
    int frames;
  };
  // At twenty samples a second 1.0 s wants 20 and gets 32, 0.6 s wants 12 and gets 16, and 3.3 s
  // wants 66 and gets 128. 1.6 s wants exactly 32 and must not be doubled, and 0.04 s wants less
  // than one sample but still gets one.
  for (const Case c : {Case{1.0f, 32}, Case{1.6f, 32}, Case{0.6f, 16}, Case{3.3f, 128}, Case{0.04f, 1}})
    EXPECT_EQ(Mallow::BakeFrameCount(c.length), c.frames) << c.length;
  EXPECT_EQ(Mallow::NextPowerOfTwo(300), 512);
  EXPECT_EQ(Mallow::NextPowerOfTwo(256), 256);
  // The counts are what 8 by 8 groups give with a whole division plus one: 300 / 8 + 1 = 38 and 32
  // / 8 + 1 = 5. Plain rounding up would give 4 for the 32 rows, so an exact multiple carries one
  // extra group.
  EXPECT_EQ(Mallow::BakeDispatchGroups(300, 32, Mallow::kInfoTexGenThreads), glm::ivec3(38, 5, 1));
}

// Adds to the shared bake fixture a texel-by-texel check of baked textures against the engine's
// own skinning.
class BakersTest : public sinkhole::test::tools::BakeFixture {
 protected:
  // The texels of `baked` against `reference`'s skinned mesh posed by sampling `clip` at each
  // row's time. Bones a clip leaves alone keep the pose of the clip before, as on the baked
  // figures, so one reference goes through the clips in the bakers' order.
  void ExpectMatchesPoses(const BakedClipTextures& baked, const engine::AnimationClip& clip,
                          engine::SceneObject* reference, const std::string& what) {
    // The reference must carry a skinned mesh renderer with a shared mesh; neither pointer is
    // checked here.
    const auto* skin = reference->GetBehaviour<engine::SkinnedMeshRenderer>();
    engine::Mesh mesh;
    // The loops below index the mesh arrays by texture column, so the counts have to agree first.
    // A failed ASSERT leaves only this helper; the calling test goes on to its next clip.
    ASSERT_EQ(baked.vertexCount, static_cast<int>(skin->sharedMesh->vertices.size())) << what;
    int moved = 0;
    for (int f = 0; f < baked.frames; ++f) {
      // Rows divide the clip evenly from time 0 and stop one step short of its end: with 32 rows
      // over 1 s, row 31 is at 31/32 s. Sampling poses the reference itself, and BakeMesh then
      // reads that pose into the mesh.
      clip.SampleAnimation(*reference, clip.length / static_cast<float>(baked.frames) * static_cast<float>(f));
      skin->BakeMesh(mesh);
      for (int v = 0; v < baked.vertexCount; ++v) {
        const auto i = static_cast<std::size_t>(v);
        const engine::Vec4 p = baked.positions->GetTexel(v, f);
        const engine::Vec4 n = baked.normals->GetTexel(v, f);
        const engine::Vec4 t = baked.tangents->GetTexel(v, f);
        ASSERT_NEAR(glm::length(Vec3(p) - mesh.vertices[i]), 0.0f, kHalf) << what << " vertex " << v << " row " << f;
        ASSERT_NEAR(glm::length(Vec3(n) - mesh.normals[i]), 0.0f, kHalf) << what << " vertex " << v << " row " << f;
        // Only the direction is compared; the tangent's w is left out.
        ASSERT_NEAR(glm::length(Vec3(t) - Vec3(mesh.tangents[i])), 0.0f, kHalf) << what << " vertex " << v;
        ASSERT_EQ(p.w, 1.0f);
        // Measured on the reference, not on the texture. If no vertex ever left the bind pose, a
        // baker that ignored the clip would pass the checks above as well.
        if (glm::length(mesh.vertices[i] - skin->sharedMesh->vertices[i]) > 0.01f) ++moved;
      }
    }
    EXPECT_GT(moved, 0) << what << ": the clip moves the figure, so the rows differ from the bind pose";
  }
};

TEST_F(BakersTest, AOneSecondClipOnThreeHundredVerticesFillsA512By32TextureIn38By5Groups) {
  engine::SceneObject* strip = Place(Strip300());
  auto* baker = strip->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  baker->infoTexGen = infoTexGen.get();
  // Reset fills the baker's clip list from the animation components on the object, so it has to
  // come before the bake.
  baker->Reset();
  // An entry name the baker does not know is refused and bakes nothing.
  EXPECT_FALSE(baker->RunMenuEntry("bake all"));
  EXPECT_TRUE(baker->bakedTextures.empty());
  ASSERT_TRUE(baker->RunMenuEntry("bake texture"));
  ASSERT_EQ(baker->bakedTextures.size(), 1u);
  const BakedClipTextures& baked = baker->bakedTextures[0];
  EXPECT_EQ(baked.frames, 32);
  // One record per vertex and row, 300 x 32, without the padding columns of the texture.
  EXPECT_EQ(baked.records, 9600);
  EXPECT_EQ(baked.dispatchGroups, glm::ivec3(38, 5, 1));
  EXPECT_TRUE(baked.dispatched);
  for (const auto& t : {baked.positions, baked.normals, baked.tangents}) {
    // The 300 vertices are rounded up to 512 columns, while the 32 samples are already a power of
    // two.
    EXPECT_EQ(t->width(), 512);
    EXPECT_EQ(t->height(), 32);
    EXPECT_EQ(t->format(), engine::RenderTextureFormat::ARGBHalf);
    EXPECT_TRUE(t->enableRandomWrite());
  }
  EXPECT_EQ(baked.positions->name, "Strip.Slide.posTex");
  EXPECT_EQ(baked.normals->name, "Strip.Slide.normTex");
  EXPECT_EQ(baked.tangents->name, "Strip.Slide.tanTex");
  // Row f is the bone 2 x f / 32 up; column v the vertex 0.01 v along.
  EXPECT_NEAR(baked.positions->GetTexel(299, 16).x, 2.99f, kHalf);
  // Row 16 is half way: 2 x 16 / 32 = 1.
  EXPECT_NEAR(baked.positions->GetTexel(299, 16).y, 1.0f, kHalf);
  // The last row holds 1.9375, one step short of 2, because the clip's end is not sampled.
  EXPECT_NEAR(baked.positions->GetTexel(10, 31).y, 2.0f * 31.0f / 32.0f, kHalf);
  // Exact comparison works here because 0 and 1 have exact half-float values.
  EXPECT_EQ(baked.normals->GetTexel(5, 5), engine::Vec4(0, 1, 0, 1));
  // Vertices end at column 299, so 300 is the first padding column; the next check takes the last
  // texel of the texture.
  EXPECT_EQ(baked.positions->GetTexel(300, 0), engine::Vec4(0)) << "columns past the vertices stay clear";
  EXPECT_EQ(baked.positions->GetTexel(511, 31), engine::Vec4(0));
}

TEST_F(BakersTest, EveryBakersTexturesMatchTheSkinnedMeshsPoses) {
  // Each baker gets a figure of its own, since baking poses the object it sits on. This figure's
  // controller also supplies the clip list that all three results are held against.
  engine::SceneObject* legacyFigure = Place(Mallow::BuildProceduralFigure());
  const auto clips = legacyFigure->GetBehaviour<engine::AnimationController>()->animationClips();
  auto* legacy = legacyFigure->AddBehaviour<engine::Animation>();
  // Added in the controller's order, so that entry c of the legacy bake belongs to clips[c].
  for (const auto& clip : clips) legacy->AddClip(clip);
  auto* animationBaker = legacyFigure->AddBehaviour<Mallow::AnimationTextureBaker>();
  animationBaker->infoTexGen = infoTexGen.get();

  engine::SceneObject* controllerFigure = Place(Mallow::BuildProceduralFigure());
  auto* animatorBaker = controllerFigure->AddBehaviour<Mallow::AnimatorTextureBaker>();
  animatorBaker->infoTexGen = infoTexGen.get();

  engine::SceneObject* clipFigure = Place(Mallow::BuildProceduralFigure());
  auto* clipBaker = clipFigure->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  clipBaker->infoTexGen = infoTexGen.get();
  clipBaker->Reset();
  // This baker works within the call, while the animator's needs frames. The result is not checked
  // here; a refused entry would show up as a wrong texture count below.
  clipBaker->RunMenuEntry(Mallow::AnimationClipTextureBaker::kBakeMenuEntry);

  // Only the animator's baker is waited for, so the legacy one, which gets no call of its own,
  // must have finished by then too.
  ASSERT_TRUE(loop.RunUntil([&] { return animatorBaker->finished(); }, 200));
  struct Baker {
    const char* name;
    const std::vector<BakedClipTextures>* baked;
    // The clip baker names its tangent texture differently from the other two.
    const char* tangentSuffix;
  };
  for (const Baker& b : {Baker{"legacy", &animationBaker->bakedTextures, "tangentTex"},
                         Baker{"animator", &animatorBaker->bakedTextures, "tangentTex"},
                         Baker{"clip", &clipBaker->bakedTextures, "tanTex"}}) {
    ASSERT_EQ(b.baked->size(), clips.size()) << b.name;
    // A fresh figure for each baker: poses carry over from clip to clip, so a reference already
    // used would start the first clip from the last one's leftovers.
    const std::unique_ptr<engine::SceneObject> reference = Mallow::BuildProceduralFigure();
    for (std::size_t c = 0; c < clips.size(); ++c) {
      const BakedClipTextures& baked = (*b.baked)[c];
      EXPECT_EQ(baked.clipName, clips[c]->name) << b.name;
      EXPECT_EQ(baked.frames, Mallow::BakeFrameCount(clips[c]->length)) << b.name;
      EXPECT_EQ(baked.positions->name, "ProceduralFigure." + clips[c]->name + ".posTex") << b.name;
      EXPECT_EQ(baked.tangents->name, "ProceduralFigure." + clips[c]->name + "." + b.tangentSuffix) << b.name;
      ExpectMatchesPoses(baked, *clips[c], reference.get(), std::string(b.name) + " " + clips[c]->name);
    }
  }
}

// Counts frames for each clip in turn: 32 samples take 33 frames and 16 take 17, the extra one
// being the wait after the clip starts.
TEST_F(BakersTest, TheAnimatorFinishesEachClipBeforeTheNextInFramesPlusOneFrames) {
  engine::SceneObject* figure = Place(Mallow::BuildProceduralFigure());
  auto* baker = figure->AddBehaviour<Mallow::AnimatorTextureBaker>();
  baker->infoTexGen = infoTexGen.get();
  const auto clips = figure->GetBehaviour<engine::AnimationController>()->animationClips();
  ASSERT_EQ(clips.size(), 2u);
  const int first = Mallow::BakeFrameCount(clips[0]->length);   // 32
  const int second = Mallow::BakeFrameCount(clips[1]->length);  // 16

  loop.Frame(1.0f / 60.0f);  // the baker starts: the first clip plays, its routine waits a frame
  int frames = 0;
  // The cap turns a baker that never finishes into a failed count instead of an endless loop.
  while (baker->bakedTextures.empty() && frames < 1000) {
    loop.Frame(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_EQ(frames, first + 1) << "a frame after starting the clip, then one per sample";
  ASSERT_EQ(baker->bakedTextures.size(), 1u);
  EXPECT_TRUE(baker->bakedTextures[0].dispatched) << "made and filled before the second clip starts";
  // The second clip starts in the same frame that delivers the first textures, which is why the
  // count can restart from zero right here.
  EXPECT_EQ(figure->GetBehaviour<engine::AnimationController>()->GetCurrentAnimatorStateInfo().name, clips[1]->name);
  frames = 0;
  while (!baker->finished() && frames < 1000) {
    loop.Frame(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_EQ(frames, second + 1);
  EXPECT_EQ(baker->bakedTextures.size(), 2u);
  // The baker leaves the controller stopped when it is done.
  EXPECT_FLOAT_EQ(figure->GetBehaviour<engine::AnimationController>()->speed, 0.0f);
}

TEST_F(BakersTest, ResetTakesTheLegacyAnimationsClipsBeforeTheControllers) {
  auto a = std::make_shared<engine::AnimationClip>("A", 1.0f);
  auto b = std::make_shared<engine::AnimationClip>("B", 1.0f);
  auto c = std::make_shared<engine::AnimationClip>("C", 1.0f);

  engine::SceneObject* both = scene->CreateObject("Both");
  // The controller is added before the legacy component, so the result below cannot come from the
  // order of adding.
  both->AddBehaviour<engine::AnimationController>()->AddState("C", c);
  auto* legacy = both->AddBehaviour<engine::Animation>();
  legacy->AddClip(a);
  legacy->AddClip(b);
  auto* bothBaker = both->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  bothBaker->Reset();
  // The pointers are compared, so these must be the same clip objects in the order they were
  // added. C is absent: the two sources are not merged.
  EXPECT_EQ(bothBaker->clips, (std::vector<std::shared_ptr<const engine::AnimationClip>>{a, b}));

  engine::SceneObject* controllerOnly = scene->CreateObject("Controller");
  controllerOnly->AddBehaviour<engine::AnimationController>()->AddState("C", c);
  auto* controllerBaker = controllerOnly->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  controllerBaker->Reset();
  EXPECT_EQ(controllerBaker->clips, (std::vector<std::shared_ptr<const engine::AnimationClip>>{c}));

  auto* plainBaker = scene->CreateObject("Plain")->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  // With neither component present, Reset must leave a list set by hand as it is.
  plainBaker->clips = {b};
  plainBaker->Reset();
  EXPECT_EQ(plainBaker->clips, (std::vector<std::shared_ptr<const engine::AnimationClip>>{b}));
}

// A baker copied with its figure takes what was authored on it and none of what it baked.
TEST_F(BakersTest, ACopiedBakerKeepsItsAuthoredFieldsAndHasBakedNothing) {
  engine::SceneObject* strip = Place(Strip300());
  auto* clipBaker = strip->AddBehaviour<Mallow::AnimationClipTextureBaker>();
  auto* animatorBaker = strip->AddBehaviour<Mallow::AnimatorTextureBaker>();
  clipBaker->playShader = "Play";
  clipBaker->infoTexGen = infoTexGen.get();
  animatorBaker->infoTexGen = infoTexGen.get();
  animatorBaker->playShader = "Play";
  clipBaker->Reset();
  clipBaker->Bake();
  ASSERT_TRUE(loop.RunUntil([&] { return animatorBaker->finished(); }, 100));
  // Both originals must really hold a bake, or the empty lists on the copy would prove nothing.
  ASSERT_EQ(clipBaker->bakedTextures.size(), 1u);
  ASSERT_EQ(animatorBaker->bakedTextures.size(), 1u);

  // No frame runs after this, so the copied animator baker has had no chance to bake for itself.
  engine::SceneObject* copy = engine::Instantiate(*strip);
  const auto* clipCopy = copy->GetBehaviour<Mallow::AnimationClipTextureBaker>();
  const auto* animatorCopy = copy->GetBehaviour<Mallow::AnimatorTextureBaker>();
  EXPECT_EQ(clipCopy->infoTexGen, infoTexGen.get());
  EXPECT_EQ(clipCopy->playShader, "Play");
  EXPECT_EQ(clipCopy->clips, clipBaker->clips);
  EXPECT_TRUE(clipCopy->bakedTextures.empty());
  EXPECT_EQ(animatorCopy->infoTexGen, infoTexGen.get());
  EXPECT_EQ(animatorCopy->playShader, "Play");
  EXPECT_TRUE(animatorCopy->bakedTextures.empty());
  EXPECT_FALSE(animatorCopy->finished());
}

}  // namespace
