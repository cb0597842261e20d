// Freeing what was destroyed, the update list of behaviours that have an Update, and the
// transform's lazy dirtiness: the bookkeeping that keeps a frame's cost to what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"

using namespace engine;

namespace {

std::vector<std::string> g_log;

struct Tracer : Behaviour<Tracer> {
  std::string id;
  SceneObject* destroyOnDestroy = nullptr;
  void OnDestroy() override {
    g_log.push_back(id);
    if (destroyOnDestroy) SceneObject::Destroy(destroyOnDestroy);
  }
};
struct Ticker : Behaviour<Ticker> {
  int updates = 0;
  void Update() override { ++updates; }
};
struct Quiet : Behaviour<Quiet> {};  // no Update of its own
// Derived from a behaviour without the helper: its Update must still run.
struct LoudQuiet : Quiet {
  int updates = 0;
  void Update() override { ++updates; }
};

class SceneFreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    scene = loop.scenes().CreateScene("S");
  }
  SceneObject* Traced(SceneObject* parent, const std::string& id) {
    SceneObject* o = parent ? parent->AddChild(id) : scene->CreateObject(id);
    o->AddBehaviour<Tracer>()->id = id;
    return o;
  }
  std::vector<std::string> Names(const SceneObject& parent) const {
    std::vector<std::string> out;
    for (const auto& c : parent.children()) out.push_back(c->name());
    return out;
  }
  FrameLoop loop;
  Scene* scene = nullptr;
};

TEST_F(SceneFreeTest, DestroyedChildrenLeaveAtTheEndOfTheFrameAndTheRestKeepTheirOrder) {
  SceneObject* parent = Traced(nullptr, "p");
  std::vector<SceneObject*> kids;
  for (int i = 0; i < 6; ++i) kids.push_back(Traced(parent, "c" + std::to_string(i)));
  SceneObject* grandchild = Traced(kids[1], "g");
  SceneObject::Destroy(kids[4]);
  SceneObject::Destroy(grandchild);  // under a destroyed parent: freed once, with it
  SceneObject::Destroy(kids[1]);
  SceneObject::Destroy(kids[1]);  // twice changes nothing
  EXPECT_EQ(parent->children().size(), 6u) << "nothing is freed before the end of the frame";
  loop.Frame(1 / 60.f);
  EXPECT_EQ(Names(*parent), (std::vector<std::string>{"c0", "c2", "c3", "c5"}));
  ASSERT_EQ(parent->transform().childCount(), 4);
  EXPECT_EQ(parent->transform().GetChild(1)->sceneObject(), kids[2]);
  std::vector<std::string> freed = g_log;
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<std::string>{"c1", "c4", "g"}));
  g_log.clear();
  loop.Frame(1 / 60.f);
  EXPECT_TRUE(g_log.empty()) << "each object is freed once";
}

TEST_F(SceneFreeTest, RootsBehavioursAndWhatOnDestroyDestroysAreFreed) {
  SceneObject* a = Traced(nullptr, "a");
  SceneObject* b = Traced(nullptr, "b");
  SceneObject* c = Traced(nullptr, "c");
  a->GetBehaviour<Tracer>()->destroyOnDestroy = c;
  auto* extra = b->AddBehaviour<Tracer>();
  extra->id = "b.extra";
  b->DestroyBehaviour(extra);
  SceneObject::Destroy(a);
  loop.Frame(1 / 60.f);
  std::sort(g_log.begin(), g_log.end());
  EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b.extra", "c"}));
  ASSERT_EQ(scene->roots().size(), 1u);
  EXPECT_EQ(scene->roots()[0].get(), b);
  EXPECT_EQ(b->behaviours().size(), 1u);
}

TEST_F(SceneFreeTest, DestroyedThenUnloadedOrDetachedIsNotFreedTwice) {
  SceneObject* gone = Traced(nullptr, "gone");
  SceneObject::Destroy(gone);
  SceneObject templ("T");  // a detached object stays with its holder
  SceneObject* part = templ.AddChild("part");
  SceneObject::Destroy(part);
  loop.scenes().UnloadScene(scene);  // deletes the queued object with its scene (no OnDestroy)
  loop.Frame(1 / 60.f);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(templ.children().size(), 1u);
}

// Unloading a scene switches everything in it off at once and takes it out of the loaded
// scenes; its objects are then freed a bounded number a frame (leaves first, without OnDestroy),
// so a crowd of thousands under one root costs no frame all of its frees.
struct Counted : Behaviour<Counted> {
  static inline int alive = 0;
  static inline int disabled = 0;
  Counted() { ++alive; }
  Counted(const Counted& other) : Behaviour<Counted>(other) { ++alive; }
  ~Counted() override { --alive; }
  void OnDisable() override { ++disabled; }
};

TEST_F(SceneFreeTest, AnUnloadedSceneIsOffAtOnceAndFreedABatchAFrame) {
  Counted::alive = Counted::disabled = 0;
  constexpr std::size_t kFigures = 1000;  // of three objects each, under one root
  SceneObject* crowd = scene->CreateObject("crowd");
  for (std::size_t i = 0; i < kFigures; ++i) {
    SceneObject* figure = crowd->AddChild("figure");
    figure->AddBehaviour<Counted>();
    figure->AddChild("torso")->AddBehaviour<Counted>();
    figure->AddChild("head")->AddBehaviour<Counted>()->SetEnabled(false);
    if (i % 2) figure->SetActive(false);
  }
  const int made = Counted::alive;
  ASSERT_EQ(made, static_cast<int>(3 * kFigures));
  const int enabled = static_cast<int>(kFigures);  // the torso and the body of every other figure
  Counted::disabled = 0;
  SceneObject::Destroy(crowd->children()[0].get());  // queued, then freed with the scene
  loop.scenes().UnloadScene(scene);
  EXPECT_EQ(loop.scenes().GetSceneByName("S"), nullptr) << "out of the loaded scenes at once";
  EXPECT_EQ(Counted::disabled, enabled) << "every live behaviour switched off at once";
  EXPECT_EQ(Counted::alive, made) << "nothing freed before the end of the frame";
  std::vector<int> freedPerFrame;
  for (int frame = 0; frame < 10 && Counted::alive > 0; ++frame) {
    const int before = Counted::alive;
    loop.Frame(1 / 60.f);
    freedPerFrame.push_back(before - Counted::alive);
  }
  EXPECT_EQ(Counted::alive, 0) << "everything freed in the end";
  ASSERT_GE(freedPerFrame.size(), 2u) << "over several frames";
  for (int freed : freedPerFrame) EXPECT_LE(freed, static_cast<int>(SceneManager::kFreedPerFrame));
  EXPECT_EQ(loop.scenes().FreeUnloaded(), 0u);
  EXPECT_TRUE(g_log.empty()) << "no OnDestroy";
  EXPECT_EQ(Counted::disabled, enabled) << "switched off once";
}

// A subtree taken out with DetachChild belongs to whoever holds it, like a template: it leaves
// its scene, so destroying in it later (even after that scene is gone) frees nothing under the
// holder's feet and reaches no freed scene.
TEST_F(SceneFreeTest, ADetachedChildLeavesItsSceneAndStaysItsHolders) {
  SceneObject* p = Traced(nullptr, "p");
  SceneObject* c = Traced(p, "c");
  Traced(c, "g");
  std::unique_ptr<SceneObject> held = p->DetachChild(c);
  ASSERT_EQ(held.get(), c);
  EXPECT_EQ(held->scene(), nullptr);
  EXPECT_FALSE(held->activeInHierarchy());
  EXPECT_FALSE(held->children()[0]->activeInHierarchy());
  loop.scenes().UnloadScene(scene);  // the scene it came from is deleted
  SceneObject::Destroy(held->children()[0].get());
  SceneObject::Destroy(held.get());
  loop.Frame(1 / 60.f);
  EXPECT_TRUE(g_log.empty()) << "the holder's objects are not freed by the frame";
  ASSERT_EQ(held->children().size(), 1u);
  // Without a scene there is no root to move to: the child stays where it is.
  SceneObject* g = held->children()[0].get();
  g->SetParent(nullptr);
  ASSERT_EQ(held->children().size(), 1u);
  EXPECT_EQ(g->parent(), held.get());
  // Back in a scene, the object is live again.
  Scene* other = loop.scenes().CreateScene("Other");
  SceneObject* back = other->Adopt(std::make_unique<SceneObject>("back"));
  SceneObject* kept = back->AdoptChild(std::make_unique<SceneObject>("kept"));
  std::unique_ptr<SceneObject> again = back->DetachChild(kept);
  EXPECT_EQ(again->scene(), nullptr);
  SceneObject* readopted = back->AdoptChild(std::move(again));
  EXPECT_EQ(readopted->scene(), other);
  EXPECT_TRUE(readopted->activeInHierarchy());
}

TEST_F(SceneFreeTest, OnlyBehavioursWithAnUpdateAreOnTheUpdateList) {
  SceneObject* o = scene->CreateObject("o");
  auto* ticker = o->AddBehaviour<Ticker>();
  o->AddBehaviour<Quiet>();
  auto* loud = o->AddBehaviour<LoudQuiet>();
  EXPECT_EQ(loop.runtime().liveBehaviours(), 3u);
  EXPECT_EQ(loop.runtime().updatedBehaviours(), 2u);
  loop.RunFrames(2);
  EXPECT_EQ(ticker->updates, 2);
  EXPECT_EQ(loud->updates, 2);
  o->SetActive(false);
  EXPECT_EQ(loop.runtime().liveBehaviours(), 0u);
  EXPECT_EQ(loop.runtime().updatedBehaviours(), 0u);
}

TEST_F(SceneFreeTest, ManyLeavingInOneGoKeepTheOthersUpdatingInOrder) {
  std::vector<Ticker*> tickers;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 50; ++i) {
    objects.push_back(scene->CreateObject("t"));
    tickers.push_back(objects.back()->AddBehaviour<Ticker>());
  }
  loop.Frame(1 / 60.f);
  for (int i = 0; i < 50; i += 3) objects[static_cast<std::size_t>(i)]->SetActive(false);
  loop.Frame(1 / 60.f);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(tickers[static_cast<std::size_t>(i)]->updates, i % 3 == 0 ? 1 : 2) << i;
  EXPECT_EQ(loop.runtime().updatedBehaviours(), 33u);
}

TEST_F(SceneFreeTest, TransformVersionChangesAfterAnyAncestorWriteSinceTheLastRead) {
  SceneObject* root = scene->CreateObject("root");
  SceneObject* mid = root->AddChild("mid");
  SceneObject* leaf = mid->AddChild("leaf");
  leaf->transform().SetLocalPosition({0, 0, 1});
  const unsigned seen = leaf->transform().version();
  EXPECT_EQ(leaf->transform().version(), seen) << "no change, same stamp";
  // The middle one is written but not read: still dirty when the root moves.
  mid->transform().SetLocalPosition({0, 1, 0});
  root->transform().SetLocalPosition({2, 0, 0});
  const unsigned afterBoth = leaf->transform().version();
  EXPECT_NE(afterBoth, seen);
  EXPECT_NEAR(glm::distance(leaf->transform().position(), Vec3(2, 1, 1)), 0.0f, 1e-6f);
  // Read at the leaf cleaned its ancestors: a later root move reaches the leaf again.
  root->transform().SetLocalPosition({3, 0, 0});
  EXPECT_NE(leaf->transform().version(), afterBoth);
  EXPECT_NEAR(glm::distance(leaf->transform().position(), Vec3(3, 1, 1)), 0.0f, 1e-6f);
  // A dirty leaf written again, then a move of the root: the world matrix follows both.
  leaf->transform().SetLocalPosition({0, 0, 2});
  leaf->transform().SetLocalPosition({0, 0, 3});
  root->transform().SetLocalRotation(glm::angleAxis(kPi, Vec3(0, 1, 0)));
  EXPECT_NEAR(glm::distance(leaf->transform().position(), Vec3(3, 1, -3)), 0.0f, 1e-5f);
}

}  // namespace
