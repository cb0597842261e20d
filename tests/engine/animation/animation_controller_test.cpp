// The animation controller under the frame loop: play at a normalised time, cross-fade weights,
// speed, state info, errors, and template copies that drive their own bones.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/log_lines.hpp"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Moves "Arm" along x from `from` to `to` over `length` seconds.
std::shared_ptr<AnimationClip> Slide(std::string name, float from, float to, float length, bool loop) {
  auto clip = std::make_shared<AnimationClip>(std::move(name), length, loop);
  clip->AddPositionKey("Arm", 0.0f, Vec3(from, 0, 0));
  clip->AddPositionKey("Arm", length, Vec3(to, 0, 0));
  clip->AddRotationKey("Arm", 0.0f, QuatIdentity());
  clip->AddRotationKey("Arm", length, glm::angleAxis(kPi, Vec3(0, 1, 0)) * glm::angleAxis(0.3f, Vec3(1, 0, 0)));
  return clip;
}

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system.Install(loop);
    scene = loop.scenes().CreateScene("S");
  }
  // A figure with an "Arm" bone and a controller of the given states.
  AnimationController* MakeFigure(const std::string& name,
                                  std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> states) {
    SceneObject* figure = scene->CreateObject(name);
    figure->AddChild("Arm");
    auto* c = figure->AddBehaviour<AnimationController>();
    for (auto& [n, clip] : states) c->AddState(n, clip);
    return c;
  }
  float ArmX(AnimationController* c) { return c->sceneObject()->Find("Arm")->transform().localPosition().x; }

  FrameLoop loop;
  AnimationSystem system{loop.runtime()};
  Scene* scene = nullptr;
};

TEST_F(ControllerTest, PlayAtANormalisedTimePosesLikeSamplingTheClip) {
  auto run = Slide("Run", -1.0f, 3.0f, 1.6f, true);
  AnimationController* c = MakeFigure("Figure", {{"Idle", Slide("Idle", 0, 0, 1, true)}, {"Run", run}});
  SceneObject reference("Reference");
  SceneObject* refArm = reference.AddChild("Arm");
  for (float speed : {0.0f, 1.0f}) {
    c->speed = speed;
    for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.96875f, 1.25f}) {
      c->Play("Run", 0, t);
      loop.Frame(kDt);
      run->SampleAnimation(reference, t * run->length);
      const Transform& arm = c->sceneObject()->Find("Arm")->transform();
      EXPECT_EQ(arm.localPosition(), refArm->transform().localPosition()) << "t " << t << " speed " << speed;
      EXPECT_EQ(arm.localRotation(), refArm->transform().localRotation()) << "t " << t << " speed " << speed;
      const AnimatorStateInfo info = c->GetCurrentAnimatorStateInfo(0);
      EXPECT_TRUE(info.IsName("Run"));
      EXPECT_FLOAT_EQ(info.normalizedTime, t);
      EXPECT_FLOAT_EQ(info.length, 1.6f);
    }
  }
}

// What a bake tool's routine does: play at a time, wait one frame, read the pose.
struct Sampler : Behaviour<Sampler> {
  AnimationController* controller = nullptr;
  std::vector<float> seen;
  void Start() override { StartRoutine(Run()); }  // inside a frame, as a tool's start-up is
  Routine Run() {
    controller->speed = 0.0f;
    for (int f = 0; f < 4; ++f) {
      controller->Play("Run", 0, static_cast<float>(f) / 4.0f);
      co_await NextFrame{};
      seen.push_back(controller->sceneObject()->Find("Arm")->transform().localPosition().x);
    }
  }
};

TEST_F(ControllerTest, ARoutineThatPlaysAndWaitsAFrameSeesThePose) {
  AnimationController* c = MakeFigure("Figure", {{"Run", Slide("Run", 1, 9, 2, false)}});
  auto* sampler = c->sceneObject()->AddBehaviour<Sampler>();
  sampler->controller = c;
  loop.RunFrames(5);
  EXPECT_EQ(sampler->seen, (std::vector<float>{1, 3, 5, 7}));
}

TEST_F(ControllerTest, CrossFadeBlendsWeightsLinearlyOverTheTargetsNormalisedTime) {
  // The source holds x = 0, the target x = 10; the target is 2 s long, so a fade of 0.25 of its
  // normalised time lasts 0.5 s = 30 frames.
  auto idle = Slide("Idle", 0, 0, 1, true);
  auto victory = Slide("Victory", 10, 10, 2, false);
  AnimationController* c = MakeFigure("Figure", {{"Idle", idle}, {"Victory", victory}});
  loop.RunFrames(3);
  const float idleTime = c->GetCurrentAnimatorStateInfo().normalizedTime;
  c->CrossFade("Victory", 0.25f);
  loop.Frame(kDt);  // the target enters at weight 0
  EXPECT_TRUE(c->IsInTransition());
  EXPECT_EQ(c->transitionWeight(), 0.0f);
  EXPECT_FLOAT_EQ(ArmX(c), 0.0f);
  for (int k = 1; k < 30; ++k) {
    loop.Frame(kDt);
    const float w = static_cast<float>(k) / 30.0f;
    ASSERT_NEAR(c->transitionWeight(), w, 1e-4f) << "frame " << k;
    ASSERT_NEAR(ArmX(c), 10.0f * w, 1e-3f) << "frame " << k;
    EXPECT_TRUE(c->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_TRUE(c->GetNextAnimatorStateInfo().IsName("Victory"));
    EXPECT_NEAR(c->GetNextAnimatorStateInfo().normalizedTime, w * 0.25f, 1e-4f);
  }
  EXPECT_GT(c->GetCurrentAnimatorStateInfo().normalizedTime, idleTime);  // the source kept playing
  loop.Frame(kDt);
  EXPECT_FALSE(c->IsInTransition());
  EXPECT_TRUE(c->GetCurrentAnimatorStateInfo().IsName("Victory"));
  EXPECT_NEAR(c->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(ArmX(c), 10.0f);
}

TEST_F(ControllerTest, CrossFadeBlendsSharedBonesAndPosesTheOthersFromTheirOwnClip) {
  // The source drives Arm and Leg, the target Arm and Head; a template bound ahead is copied.
  auto stand = std::make_shared<AnimationClip>("Stand", 1.0f, true);
  stand->AddPositionKey("Arm", 0.0f, Vec3(0, 0, 0));
  stand->AddPositionKey("Leg", 0.0f, Vec3(4, 0, 0));
  auto wave = std::make_shared<AnimationClip>("Wave", 2.0f, false);
  wave->AddPositionKey("Head", 0.0f, Vec3(6, 0, 0));
  wave->AddPositionKey("Arm", 0.0f, Vec3(10, 0, 0));
  SceneObject figure("Template");
  for (const char* bone : {"Arm", "Leg", "Head"}) figure.AddChild(bone);
  auto* original = figure.AddBehaviour<AnimationController>();
  original->AddState("Stand", stand);
  original->AddState("Wave", wave);
  original->BindClips();
  SceneObject* copy = Instantiate(figure);
  auto* c = copy->GetBehaviour<AnimationController>();
  loop.RunFrames(2);
  c->CrossFade("Wave", 0.25f);  // 0.5 s: 30 frames
  loop.RunFrames(16);           // entered, then 15 frames on: half way
  ASSERT_NEAR(c->transitionWeight(), 0.5f, 1e-4f);
  auto x = [&](const char* bone) { return copy->Find(bone)->transform().localPosition().x; };
  EXPECT_NEAR(x("Arm"), 5.0f, 1e-4f);
  EXPECT_EQ(x("Leg"), 4.0f);
  EXPECT_EQ(x("Head"), 6.0f);
  EXPECT_EQ(figure.Find("Arm")->transform().localPosition().x, 0.0f) << "the template's bones stay";
}

TEST_F(ControllerTest, CrossFadeEdgeCases) {
  sinkhole::test::LogLines log;
  AnimationController* c =
      MakeFigure("Figure", {{"Idle", Slide("Idle", 0, 0, 1, true)}, {"Run", Slide("Run", 5, 5, 1, true)}});
  loop.RunFrames(2);
  c->CrossFade("Idle", 0.2f);  // already playing: nothing changes
  EXPECT_FALSE(c->IsInTransition());
  c->CrossFade("Run", 0.0f);   // no duration: a cut
  loop.Frame(kDt);
  EXPECT_TRUE(c->GetCurrentAnimatorStateInfo().IsName("Run"));
  EXPECT_FLOAT_EQ(ArmX(c), 5.0f);
  c->CrossFade("Idle", 0.5f);
  loop.RunFrames(5);
  c->CrossFade("Idle", 0.5f);  // already heading there: the fade goes on
  EXPECT_NEAR(c->transitionWeight(), 4 * kDt / 0.5f, 1e-4f);
  EXPECT_EQ(log.errors(), 0);

  c->CrossFade("Jump", 0.1f);
  c->Play("Run", 1);
  c->Play("Nope");
  EXPECT_EQ(log.errors(), 3);
  EXPECT_TRUE(c->IsInTransition());  // the errors changed nothing
}

TEST_F(ControllerTest, SpeedScalesTimeAndZeroFreezesIt) {
  AnimationController* c = MakeFigure("Figure", {{"Run", Slide("Run", 0, 1, 1, true)}});
  loop.Frame(kDt);  // enters at 0
  c->speed = 2.0f;
  loop.RunFrames(6);
  EXPECT_NEAR(c->GetCurrentAnimatorStateInfo().normalizedTime, 12 * kDt, 1e-5f);
  c->speed = 0.0f;
  loop.RunFrames(6);
  EXPECT_NEAR(c->GetCurrentAnimatorStateInfo().normalizedTime, 12 * kDt, 1e-5f);
  c->Play("Run");  // the playing state keeps its time
  EXPECT_NEAR(c->GetCurrentAnimatorStateInfo().normalizedTime, 12 * kDt, 1e-5f);
}

TEST_F(ControllerTest, DisablingForgetsTheStateAndStopsAdvancing) {
  AnimationController* c = MakeFigure("Figure", {{"Idle", Slide("Idle", 0, 1, 1, true)}, {"Run", Slide("Run", 5, 5, 1, true)}});
  c->Play("Run");
  loop.RunFrames(10);
  EXPECT_EQ(system.count(), 1u);
  c->sceneObject()->SetActive(false);
  EXPECT_EQ(system.count(), 0u);
  loop.RunFrames(10);
  c->sceneObject()->SetActive(true);
  const AnimatorStateInfo info = c->GetCurrentAnimatorStateInfo();
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_EQ(info.normalizedTime, 0.0f);
}

TEST_F(ControllerTest, RebindFindsBonesAddedWhileAStateKeepsPlaying) {
  sinkhole::test::LogLines log;
  auto lift = std::make_shared<AnimationClip>("Lift", 1.0f, true);
  lift->AddPositionKey("Hand", 0.0f, Vec3(0, 2, 0));
  AnimationController* c = MakeFigure("Figure", {{"Lift", lift}});
  loop.RunFrames(2);  // the clip's binding is found: no "Hand" yet
  EXPECT_EQ(log.Containing("does not have"), 1);
  SceneObject* hand = c->sceneObject()->AddChild("Hand");
  loop.RunFrames(1);
  EXPECT_EQ(hand->transform().localPosition(), Vec3(0.0f)) << "the binding found earlier is kept";
  c->Rebind();
  loop.RunFrames(1);
  EXPECT_EQ(hand->transform().localPosition(), Vec3(0, 2, 0));
}

TEST_F(ControllerTest, TemplateCopiesDriveTheirOwnBonesWithSharedClips) {
  auto run = Slide("Run", 0, 6, 1, false);
  SceneObject figure("Template");  // detached: never live
  figure.AddChild("Arm");
  auto* original = figure.AddBehaviour<AnimationController>();
  original->AddState("Run", run);
  original->speed = 0.0f;

  SceneObject* a = Instantiate(figure);
  SceneObject* b = Instantiate(figure);
  auto* ca = a->GetBehaviour<AnimationController>();
  auto* cb = b->GetBehaviour<AnimationController>();
  ASSERT_EQ(ca->animationClips().size(), 1u);
  EXPECT_EQ(ca->animationClips()[0], run);
  EXPECT_EQ(cb->speed, 0.0f);
  ca->Play("Run", 0, 0.5f);
  cb->Play("Run", 0, 1.0f);
  loop.Frame(kDt);
  EXPECT_FLOAT_EQ(a->Find("Arm")->transform().localPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(b->Find("Arm")->transform().localPosition().x, 6.0f);
  EXPECT_EQ(figure.Find("Arm")->transform().localPosition().x, 0.0f);
}

TEST(AnimationSystem, PicksUpControllersEnabledBeforeItAndCanBeDriven) {
  FrameLoop loop;
  Scene* scene = loop.scenes().CreateScene("S");
  SceneObject* figure = scene->CreateObject("Figure");
  figure->AddChild("Arm");
  auto* c = figure->AddBehaviour<AnimationController>();
  c->AddState("Run", Slide("Run", 0, 1, 1, true));
  loop.RunFrames(3);  // no system: nothing advances
  EXPECT_EQ(c->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
  AnimationSystem system(loop.runtime());
  EXPECT_EQ(system.count(), 1u);
  system.Advance(0.0f);  // shows the entered state
  system.Advance(0.25f);
  EXPECT_FLOAT_EQ(figure->Find("Arm")->transform().localPosition().x, 0.25f);
}

}  // namespace

TEST_F(ControllerTest, FiguresInStepShareASampleAndEachGetsItsPose) {
  auto idle = Slide("Idle", 0, 2, 1, true);
  std::vector<AnimationController*> crowd;
  for (int i = 0; i < 3; ++i) crowd.push_back(MakeFigure("F" + std::to_string(i), {{"Idle", idle}}));
  crowd[2]->Play("Idle", 0, 0.5f);  // out of step with the others
  loop.RunFrames(2);
  const float inStep = crowd[0]->sceneObject()->Find("Arm")->transform().localPosition().x;
  EXPECT_NEAR(inStep, 2.0f * kDt, 1e-5f);
  EXPECT_EQ(crowd[1]->sceneObject()->Find("Arm")->transform().localPosition().x, inStep);
  EXPECT_NEAR(crowd[2]->sceneObject()->Find("Arm")->transform().localPosition().x, 1.0f + 2.0f * kDt, 1e-5f);
  // A key added after a sample is seen by the next one.
  idle->AddPositionKey("Arm", 2.0f * kDt, Vec3(7, 0, 0));
  EXPECT_EQ(idle->Sample(2.0f * kDt)[0].position.x, 7.0f);
}

TEST_F(ControllerTest, ControllersLeavingAndComingBackKeepTheOthersAdvancing) {
  std::vector<AnimationController*> crowd;
  for (int i = 0; i < 5; ++i) crowd.push_back(MakeFigure("F" + std::to_string(i), {{"Run", Slide("Run", 0, 1, 1, true)}}));
  crowd[3]->sceneObject()->SetActive(false);
  crowd[0]->sceneObject()->SetActive(false);
  EXPECT_EQ(system.count(), 3u);
  loop.RunFrames(3);
  crowd[0]->sceneObject()->SetActive(true);
  EXPECT_EQ(system.count(), 4u);
  loop.RunFrames(1);
  const float x[] = {0.0f, 3 * kDt, 3 * kDt, 0.0f, 3 * kDt};  // entered, then moved on
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(crowd[static_cast<std::size_t>(i)]->sceneObject()->Find("Arm")->transform().localPosition().x,
                x[i], 1e-5f) << i;
}

// A controller given its bounds poses its bones only while a camera sees them; its time moves on
// regardless, and a figure that comes into view gets the pose of its current time at once.
TEST_F(ControllerTest, BonesOutOfEveryCamerasViewAreNotPosedButTimeMovesOn) {
  SceneObject* eye = scene->CreateObject("Camera");
  eye->AddBehaviour<Camera>();  // at the origin, looking along +z
  auto run = Slide("Run", -1.0f, 3.0f, 1.0f, true);
  AnimationController* seen = MakeFigure("Seen", {{"Run", run}});
  AnimationController* hidden = MakeFigure("Hidden", {{"Run", run}});
  AnimationController* unbounded = MakeFigure("Unbounded", {{"Run", run}});
  seen->transform().SetPosition(Vec3(0, 0, 10));
  hidden->transform().SetPosition(Vec3(500, 0, 10));
  unbounded->transform().SetPosition(Vec3(500, 0, 10));
  for (AnimationController* c : {seen, hidden}) c->boundsRadius = 1.0f;
  for (int i = 0; i < 20; ++i) loop.Frame(kDt);
  EXPECT_GT(ArmX(seen), -0.9f);
  EXPECT_EQ(ArmX(hidden), 0.0f) << "never posed";
  EXPECT_EQ(ArmX(unbounded), ArmX(seen)) << "no bounds: posed everywhere";
  EXPECT_EQ(hidden->GetCurrentAnimatorStateInfo().normalizedTime, seen->GetCurrentAnimatorStateInfo().normalizedTime);

  // Its middle just past the view's side (at x 3.25 for 540 x 960 and 60 degrees), its sphere
  // inside: seen.
  hidden->transform().SetPosition(Vec3(3.75f, 0, 10));
  loop.Frame(kDt);
  EXPECT_EQ(ArmX(hidden), ArmX(seen)) << "posed at its time as it comes into view";
  const float shown = ArmX(hidden);
  hidden->transform().SetPosition(Vec3(0, 0, -5));  // behind the camera
  loop.Frame(kDt);
  EXPECT_EQ(ArmX(hidden), shown);
  system.SetPoseOnlyInView(false);
  loop.Frame(kDt);
  EXPECT_EQ(ArmX(hidden), ArmX(seen));

  // A copy keeps the bounds.
  system.SetPoseOnlyInView(true);
  SceneObject* copy = Instantiate(*hidden->sceneObject());
  EXPECT_EQ(copy->GetBehaviour<AnimationController>()->boundsRadius, 1.0f);
  // Without a camera everything is posed.
  SceneObject::Destroy(eye);
  loop.Frame(kDt);
  loop.Frame(kDt);
  EXPECT_EQ(ArmX(hidden), ArmX(seen));
}
