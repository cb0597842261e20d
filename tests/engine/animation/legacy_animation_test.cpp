// The legacy animation component: states in order, play by name, sampling at a set time, and the
// per-frame advance that stops a clip at its end.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/log_lines.hpp"

using namespace engine;

namespace {

// Drives a small two-state figure and reads the height of its one bone, which tells the time a
// clip was sampled at. The clips rise in a straight line from 0 to their full height: 2 units in 1
// s for "Wave", 8 units in 0.5 s for the looping "Hop". Tests either set a state's time and sample
// by hand, or run frames so that the installed system advances the component.
std::shared_ptr<AnimationClip> Lift(std::string name, float height, float length, bool loop) {
  auto clip = std::make_shared<AnimationClip>(std::move(name), length, loop);
  clip->AddPositionKey("Arm", 0.0f, Vec3(0.0f));
  clip->AddPositionKey("Arm", length, Vec3(0, height, 0));
  return clip;
}

// The system is built from the loop's runtime, so the loop must be declared before it; the system
// is then also destroyed first.
class LegacyAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system.Install(loop);
    figure = loop.scenes().CreateScene("S")->CreateObject("Figure");
    arm = &figure->AddChild("Arm")->transform();
    anim = figure->AddBehaviour<Animation>();
    anim->AddClip(Lift("Wave", 2.0f, 1.0f, false));
    // The clip's own name is "Jump", but the state goes by the name given here, so lookups must
    // use "Hop".
    anim->AddClip(Lift("Jump", 8.0f, 0.5f, true), "Hop");
  }
  FrameLoop loop;
  AnimationSystem system{loop.runtime()};
  SceneObject* figure = nullptr;
  Transform* arm = nullptr;
  Animation* anim = nullptr;
};

TEST_F(LegacyAnimationTest, StatesKeepTheirOrderAndSampleAtTheirTime) {
  ASSERT_EQ(anim->GetClipCount(), 2);
  EXPECT_EQ(anim->states()[0].name, "Wave");
  EXPECT_EQ(anim->states()[1].name, "Hop");
  EXPECT_EQ(anim->states()[1].length(), 0.5f);

  // What a bake tool does: play, set the time, sample, step.
  ASSERT_TRUE(anim->Play("Hop"));
  AnimationState* hop = anim->GetState("Hop");
  const float step = hop->length() / 4;
  for (int f = 0; f < 4; ++f) {
    // Steps of 0.5 / 4 = 0.125 s give heights 0, 2, 4 and 6, with no frame run in between.
    hop->time = step * static_cast<float>(f);
    anim->Sample();
    EXPECT_FLOAT_EQ(arm->localPosition().y, 8.0f * static_cast<float>(f) / 4) << "sample " << f;
  }
  EXPECT_TRUE(anim->IsPlaying("Hop"));
  EXPECT_FALSE(anim->IsPlaying("Wave"));
}

TEST_F(LegacyAnimationTest, PlayingAdvancesEachFrameAndStopsAtTheEndOfAClipThatDoesNotLoop) {
  ASSERT_TRUE(anim->Play("Wave"));
  loop.Frame(0.25f);  // shows time 0
  EXPECT_FLOAT_EQ(arm->localPosition().y, 0.0f);
  loop.Frame(0.25f);
  EXPECT_FLOAT_EQ(arm->localPosition().y, 0.5f);
  // Frames three to five show 0.5, 0.75 and 1.0 s, so the last one reaches the end of the 1 s
  // clip.
  loop.RunFrames(3, 0.25f);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FLOAT_EQ(arm->localPosition().y, 2.0f);  // keeps the last pose
  EXPECT_EQ(anim->GetState("Wave")->time, 0.0f);  // rewound
}

TEST_F(LegacyAnimationTest, PlayStopsTheOthersAndUnknownNamesFail) {
  sinkhole::test::LogLines log;
  anim->Play("Hop");
  // A time set by hand makes a rewind visible: it must survive the second Play and be cleared when
  // "Wave" takes over.
  anim->GetState("Hop")->time = 0.3f;
  anim->Play("Hop");  // already playing: not rewound
  EXPECT_EQ(anim->GetState("Hop")->time, 0.3f);
  anim->Play("Wave");
  EXPECT_FALSE(anim->IsPlaying("Hop"));
  EXPECT_EQ(anim->GetState("Hop")->time, 0.0f);
  EXPECT_FALSE(anim->Play("Missing"));
  EXPECT_EQ(log.errors(), 1);
  EXPECT_TRUE(anim->IsPlaying("Wave"));
}

TEST_F(LegacyAnimationTest, CopiesPlayAutomaticallyFromTheirFirstState) {
  SceneObject tmpl("Template");
  tmpl.AddChild("Arm");
  auto* a = tmpl.AddBehaviour<Animation>();
  a->AddClip(Lift("Wave", 2.0f, 1.0f, true));
  SceneObject* copy = Instantiate(tmpl);
  auto* ca = copy->GetBehaviour<Animation>();
  EXPECT_TRUE(ca->IsPlaying("Wave"));
  // The first frame shows time 0 and the second 0.5 s, half way up the 2 units.
  loop.RunFrames(2, 0.5f);
  EXPECT_FLOAT_EQ(copy->Find("Arm")->transform().localPosition().y, 1.0f);
  EXPECT_FALSE(a->isPlaying());
}

}  // namespace
