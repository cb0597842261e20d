// Clips: keys interpolate linearly (rotations spherically), hold outside their range, loop or
// hold at the end; sampling poses the bones by path; skeletons and bone paths.
#include <gtest/gtest.h>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/skeleton.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/expect_near.hpp"

using sinkhole::test::VecNear;

using namespace engine;

namespace {

// The arm moves 1 unit in the first second and 3 in the second, so losing or misplacing the middle
// key shows in the sampled position. The rotation has no middle key and turns evenly, 45 degrees a
// second.
AnimationClip MakeClip(bool loop) {
  AnimationClip clip("Swing", 2.0f, loop);
  clip.AddPositionKey("Arm", 0.0f, Vec3(0, 0, 0));
  clip.AddPositionKey("Arm", 2.0f, Vec3(4, 0, 0));  // added out of order: kept sorted
  clip.AddPositionKey("Arm", 1.0f, Vec3(1, 0, 0));
  clip.AddRotationKey("Arm", 0.0f, QuatIdentity());
  clip.AddRotationKey("Arm", 2.0f, glm::angleAxis(kPi / 2, Vec3(0, 0, 1)));
  return clip;
}

// One sampling time with the pose expected there; `loop` decides what a time outside 0 to 2
// seconds means.
struct SampleCase {
  bool loop;
  float time;
  Vec3 position;
  float degreesAboutZ;
};

class ClipSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ClipSample, InterpolatesBetweenKeysAndWrapsOrHolds) {
  const SampleCase c = GetParam();
  const AnimationClip clip = MakeClip(c.loop);
  SceneObject figure("Figure");
  // The child's name must equal the path used in the clip, since sampling finds bones by path.
  SceneObject* arm = figure.AddChild("Arm");
  clip.SampleAnimation(figure, c.time);
  EXPECT_TRUE(VecNear(arm->transform().localPosition(), c.position));
  const Quat expected = glm::angleAxis(c.degreesAboutZ * kDeg2Rad, Vec3(0, 0, 1));
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared:
  // 1 means equal whatever the sign.
  EXPECT_NEAR(std::abs(glm::dot(arm->transform().localRotation(), expected)), 1.0f, 1e-5f);
  EXPECT_TRUE(VecNear(arm->transform().localScale(), Vec3(1.0f)));  // no scale keys: untouched
}

// At 1.5 the position is halfway from 1 to 4, so 2.5, and the angle is 1.5 * 45 = 67.5. In the
// looping clip 2.5 wraps to 0.5 and -0.5 wraps to 1.5, so those rows repeat the poses of the first
// two.
INSTANTIATE_TEST_SUITE_P(Times, ClipSample,
                         ::testing::Values(SampleCase{false, 0.5f, {0.5f, 0, 0}, 22.5f},
                                           SampleCase{false, 1.5f, {2.5f, 0, 0}, 67.5f},
                                           SampleCase{false, -1.0f, {0, 0, 0}, 0.0f},
                                           SampleCase{false, 3.0f, {4, 0, 0}, 90.0f},   // holds the end
                                           SampleCase{true, 2.5f, {0.5f, 0, 0}, 22.5f},  // wraps
                                           SampleCase{true, -0.5f, {2.5f, 0, 0}, 67.5f}));

TEST(AnimationClip, RotationsTakeTheShorterArcAndMatchAnInterpolationFromTheKeysAlone) {
  AnimationClip clip("Turn", 3.0f);
  // Added out of order, so a key lands between two others: each pair's interpolation must follow.
  clip.AddRotationKey("Arm", 0.0f, QuatIdentity());
  clip.AddRotationKey("Arm", 2.0f, glm::angleAxis(350.0f * kDeg2Rad, Vec3(0, 0, 1)));  // -10 the short way
  // An arc of 0.001 degrees has a sine close to zero, where dividing by it in a spherical
  // interpolation loses precision; this pair covers that case.
  clip.AddRotationKey("Arm", 3.0f, glm::angleAxis(-10.001f * kDeg2Rad, Vec3(0, 0, 1)));  // nearly the same
  // Splits the span from 0 to 2 seconds, so what was worked out for that pair no longer holds and
  // both new pairs need their own.
  clip.AddRotationKey("Arm", 1.0f, glm::angleAxis(80.0f * kDeg2Rad, Vec3(0, 0, 1)));
  const BoneCurve& curve = *clip.FindCurve("Arm");
  // A copy without its rotationSpans makes Evaluate work from the keys alone, while `curve` keeps
  // its spans for the comparison.
  BoneCurve keysAlone = curve;
  keysAlone.rotationSpans.clear();
  struct Case {
    float time, degreesAboutZ;
  };
  // At 1.5 the angle is halfway from 80 to -10, so 35; the long way round to 350 would give 215.
  // At 3.5 the last key holds.
  for (const Case& c : {Case{0.5f, 40.0f}, Case{1.5f, 35.0f}, Case{2.5f, -10.0005f}, Case{0.0f, 0.0f}, Case{3.5f, -10.001f}}) {
    SCOPED_TRACE(c.time);
    const BonePose pose = AnimationClip::Evaluate(curve, c.time);
    EXPECT_NEAR(std::abs(glm::dot(pose.rotation, glm::angleAxis(c.degreesAboutZ * kDeg2Rad, Vec3(0, 0, 1)))), 1.0f, 1e-6f);
    // Exact equality, not nearness: the spans may save work but must not change a result.
    EXPECT_EQ(pose.rotation, AnimationClip::Evaluate(keysAlone, c.time).rotation) << "the same to the bit";
  }
}

TEST(AnimationClip, KeyAtAnExistingTimeReplacesIt) {
  AnimationClip clip("C", 1.0f);
  clip.AddScaleKey("", 0.5f, Vec3(2.0f));
  clip.AddScaleKey("", 0.5f, Vec3(3.0f));
  ASSERT_EQ(clip.curves().size(), 1u);
  ASSERT_EQ(clip.FindCurve("")->scale.size(), 1u);
  SceneObject root("Root");
  // 0.2 lies before the only key, at 0.5, so that key's value holds; a scale of 3 shows the second
  // key won.
  clip.SampleAnimation(root, 0.2f);  // "" is the object itself
  EXPECT_TRUE(VecNear(root.transform().localScale(), Vec3(3.0f)));
}

TEST(AnimationClip, PathsTheFigureLacksAreSkipped) {
  AnimationClip clip("C", 1.0f);
  // The path that is lacking is added first, so the test also shows that the bone after it is
  // still posed.
  clip.AddPositionKey("Missing/Bone", 0.0f, Vec3(1.0f));
  clip.AddPositionKey("Hip/Leg", 0.0f, Vec3(0, 2, 0));
  SceneObject root("Root");
  SceneObject* leg = root.AddChild("Hip")->AddChild("Leg");
  clip.SampleAnimation(root, 0.0f);
  EXPECT_TRUE(VecNear(leg->transform().localPosition(), Vec3(0, 2, 0)));
}

TEST(Skeleton, BuildsBonesUnderTheFigureAndNamesTheirPaths) {
  // Created before the calls below so that it counts the errors they log.
  sinkhole::test::LogLines log;
  SceneObject figure("Figure");
  // The number is the parent's index in this list, with -1 for the figure itself; Head gives no
  // offset.
  const auto bones = BuildSkeleton(figure, {{"Hips", -1, {0, 1, 0}}, {"Spine", 0, {0, 0.5f, 0}}, {"Head", 1}});
  ASSERT_EQ(bones.size(), 3u);
  EXPECT_EQ(BonePath(figure.transform(), *bones[2]), "Hips/Spine/Head");
  EXPECT_EQ(BonePath(figure.transform(), figure.transform()), "");
  // position() includes the parents: 1 from Hips plus 0.5 from Spine gives 1.5.
  EXPECT_TRUE(VecNear(bones[1]->position(), Vec3(0, 1.5f, 0)));

  SceneObject other("Other");
  // A bone outside the given root also yields "", the same value as the root's own path, so only
  // the logged error tells the two apart.
  EXPECT_EQ(BonePath(other.transform(), *bones[0]), "");
  EXPECT_TRUE(BuildSkeleton(other, {{"A", 0}}).empty());  // a bone cannot be its own parent
  // A refused skeleton must leave no bones behind under the object.
  EXPECT_TRUE(other.children().empty());
  // One error for the bone outside `other` and one for the refused skeleton; the valid calls
  // before them must log none.
  EXPECT_EQ(log.errors(), 2);
}

}  // namespace
