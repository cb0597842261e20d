// Scene objects: hierarchy, transforms, activation and lifecycle, template copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"

using namespace engine;

namespace {

// Checks scene objects by letting a behaviour append its id and the name of each lifecycle hook to
// a global list, then comparing that list with the exact order expected. Some calls act at once
// and others wait for loop.Frame, so where a test clears the list and where it runs a frame are
// part of what it checks. Other tests look at state: world and local placement, references inside
// a copied template, and which scenes are loaded before and after the frame that applies a load.
std::vector<std::string> g_calls;

struct Recorder : Behaviour<Recorder> {
  // On a live object AddBehaviour has called Awake and OnEnable by the time it returns, so an id
  // assigned afterwards shows only in later entries; on a template it is set before any hook runs.
  std::string id = "r";
  SceneObject* target = nullptr;
  Recorder* peer = nullptr;
  void Awake() override { g_calls.push_back(id + ".awake"); }
  void OnEnable() override { g_calls.push_back(id + ".enable"); }
  void Start() override { g_calls.push_back(id + ".start"); }
  void Update() override { g_calls.push_back(id + ".update"); }
  void OnDisable() override { g_calls.push_back(id + ".disable"); }
  void OnDestroy() override { g_calls.push_back(id + ".destroy"); }
  // The copy starts with its source's pointers. Remap swaps a pointer into the copied subtree for
  // its counterpart in the copy and leaves one that points elsewhere alone.
  void OnCloned(const CloneMap& map) override {
    map.Remap(target);
    map.Remap(peer);
  }
};

class SceneTest : public ::testing::Test {
 protected:
  // The list is global, so without the clear the entries of an earlier test in the same process
  // would show up here.
  void SetUp() override { g_calls.clear(); scene = loop.scenes().CreateScene("S"); }
  FrameLoop loop;
  Scene* scene = nullptr;
};

TEST_F(SceneTest, LifecycleOrderAcrossFrames) {
  SceneObject* o = scene->CreateObject("o");
  auto* r = o->AddBehaviour<Recorder>();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.awake", "r.enable"}));
  loop.Frame(1 / 60.f);
  loop.Frame(1 / 60.f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update", "r.update"}));
  g_calls.clear();
  o->SetActive(false);
  loop.Frame(1 / 60.f);
  // Only the object was switched off, never the behaviour, so this adds no entry. The r.enable
  // comes from the SetActive below, with no second awake or start.
  r->SetEnabled(true);
  o->SetActive(true);
  loop.Frame(1 / 60.f);
  SceneObject::Destroy(o);
  loop.Frame(1 / 60.f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.disable", "r.enable", "r.update", "r.disable", "r.destroy"}));
  EXPECT_EQ(scene->roots().size(), 0u);
}

// Every stage's hooks run once a frame in the fixed order; Begin comes before anything of the
// frame and End after everything, the freeing of destroyed objects and the render included.
TEST_F(SceneTest, StageHooksRunInFrameOrderBetweenBeginAndEnd) {
  SceneObject* o = scene->CreateObject("o");
  o->AddBehaviour<Recorder>();
  // Listed in the reverse of the order the stages run in, so calling hooks in order of
  // registration would fail the check.
  const std::pair<FrameStage, const char*> stages[] = {
      {FrameStage::End, "end"},         {FrameStage::Render, "render"}, {FrameStage::Animation, "animation"},
      {FrameStage::Physics, "physics"}, {FrameStage::UI, "ui"},         {FrameStage::Input, "input"},
      {FrameStage::Begin, "begin"}};
  for (const auto& [stage, name] : stages) loop.AddHook(stage, [name = name](float) { g_calls.push_back(name); });
  g_calls.clear();
  loop.Frame(1 / 60.f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"begin", "input", "ui", "physics", "r.start", "r.update", "animation",
                                               "render", "end"}));
  // Destroy switches the behaviour off within the call, so the clear below drops r.disable. The
  // r.destroy entry waits for the frame, after animation and before render.
  SceneObject::Destroy(o);
  g_calls.clear();
  loop.Frame(1 / 60.f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"begin", "input", "ui", "physics", "animation", "r.destroy",
                                               "render", "end"}));
}

TEST_F(SceneTest, InactiveParentKeepsChildrenOutOfPlay) {
  SceneObject* parent = scene->CreateObject("p", false);
  SceneObject* child = parent->AddChild("c");
  // The child is active itself but its parent is not, so Awake is held back too, not just
  // OnEnable; the parent's SetActive(true) then calls both.
  child->AddBehaviour<Recorder>();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.awake", "r.enable"}));
}

TEST_F(SceneTest, WorldAndLocalPlacementWithReparenting) {
  SceneObject* a = scene->CreateObject("a");
  SceneObject* b = scene->CreateObject("b");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalRotation(glm::angleAxis(kPi / 2, Vec3(0, 1, 0)));  // +z -> +x
  b->transform().SetPosition({10, 0, 5});
  b->SetParent(a, true);  // world placement kept
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(10, 0, 5)), 0.0f, 1e-5f);
  // In the world b lies (0, 0, 5) from a. Undoing a's quarter turn, which took +z to +x, takes +z
  // to -x and gives (-5, 0, 0).
  EXPECT_NEAR(glm::distance(b->transform().localPosition(), Vec3(-5, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(a->transform().forward(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
  b->SetParent(nullptr, false);  // local placement kept
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(-5, 0, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(scene->roots().size(), 2u);
  EXPECT_EQ(scene->Find("b"), b);
}

TEST_F(SceneTest, TemplateCopyRemapsReferencesIntoTheSubtreeOnly) {
  SceneObject* outside = scene->CreateObject("outside");
  SceneObject templ("T");  // a detached template: out of play
  SceneObject* arm = templ.AddChild("arm");
  auto* root = templ.AddBehaviour<Recorder>();
  auto* armR = arm->AddBehaviour<Recorder>();
  root->id = "root";
  root->target = arm;      // into the subtree
  root->peer = armR;       // into the subtree
  armR->id = "arm";
  armR->target = outside;  // outside
  EXPECT_TRUE(g_calls.empty()) << "a template is never awoken";

  SceneObject* copy = Instantiate(templ);
  ASSERT_NE(copy, nullptr);
  auto* c = copy->GetBehaviour<Recorder>();
  SceneObject* copyArm = copy->Find("arm");
  ASSERT_NE(copyArm, nullptr);
  EXPECT_EQ(c->id, "root");
  EXPECT_EQ(c->target, copyArm);
  EXPECT_EQ(c->peer, copyArm->GetBehaviour<Recorder>());
  EXPECT_EQ(copyArm->GetBehaviour<Recorder>()->target, outside);
  EXPECT_EQ(root->target, arm) << "the template itself is untouched";
  // The copy is awoken parent first, and root gets both its hooks before arm gets its first.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"root.awake", "root.enable", "arm.awake", "arm.enable"}));
}

TEST_F(SceneTest, ReplacingLoadHappensAtEndOfFrameAndSurvivorsStay) {
  loop.scenes().Register("A", [](Scene& s) { s.CreateObject("a")->AddBehaviour<Recorder>()->id = "a"; });
  SceneObject* keep = scene->CreateObject("keep");
  loop.scenes().DontDestroyOnLoad(keep);
  // True means only that the load was accepted: A does not exist until the frame below has run,
  // and S is gone after it.
  ASSERT_TRUE(loop.scenes().LoadScene("A"));
  EXPECT_EQ(loop.scenes().GetSceneByName("A"), nullptr);
  loop.Frame(1 / 60.f);
  ASSERT_NE(loop.scenes().GetSceneByName("A"), nullptr);
  EXPECT_EQ(loop.scenes().GetSceneByName("S"), nullptr);
  EXPECT_EQ(loop.scenes().Find("keep"), keep);
  EXPECT_EQ(loop.scenes().activeScene()->name(), "A");
  EXPECT_FALSE(loop.scenes().LoadScene("nope"));
}

TEST_F(SceneTest, AdditiveLoadCompletesInALaterFrame) {
  loop.scenes().Register("B", [](Scene& s) { s.CreateObject("b"); });
  auto op = loop.scenes().LoadSceneAsync("B", LoadSceneMode::Additive);
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(loop.scenes().Find("b"), nullptr);
  loop.Frame(1 / 60.f);
  EXPECT_TRUE(op->isDone) << "applied at the end of the frame after the request";
  EXPECT_NE(loop.scenes().GetSceneByName("S"), nullptr);
  EXPECT_NE(loop.scenes().Find("b"), nullptr);
}

}  // namespace
