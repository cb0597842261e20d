// The default spawn hooks and the level holder's copy.
#include <gtest/gtest.h>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/game_function.hpp"
#include "game/frame/level.hpp"

using namespace Mallow;
using engine::SceneObject;

namespace {
// The figure acts as a template: its movement component points at the transform of its own child
// "root", an inner reference that a copy has to redirect to its own child.
class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ECSDefinition::Init();
    scene = runtime.scenes().CreateScene("GameScene");
    // The prefab is a plain member and is not created through the scene, so it does not count
    // among the scene's roots.
    root = prefab.AddChild("root");
    ec = prefab.AddBehaviour<EntityComponent>();
    movement = ec->Add<FallItemMovementComponent>();
    movement->rootTransform = &root->transform();
  }
  // Declared before the prefab, so it is built first and is still there when the prefab is
  // destroyed.
  engine::Runtime runtime;
  engine::Scene* scene = nullptr;
  SceneObject prefab{"figure"};
  SceneObject* root = nullptr;
  EntityComponent* ec = nullptr;
  FallItemMovementComponent* movement = nullptr;
};
}  // namespace

TEST_F(SpawnTest, DefaultSpawnEntityMakesAnEntityOfACopyInTheActiveScene) {
  GameFunction hooks;
  Entity* first = hooks.onSpawnEntityFromPool(ec);
  // Spawning twice from one template must give two separate entities; the hook may not hand out
  // the first one again.
  Entity* second = hooks.onSpawnEntityFromPool(ec);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  for (Entity* e : {first, second}) {
    EXPECT_NE(e->gameObject, &prefab);
    EXPECT_EQ(e->gameObject->scene(), scene);
    EXPECT_EQ(e->gameObject->parent(), nullptr);
    auto* copied = e->GetComponent<FallItemMovementComponent>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, movement);
    EXPECT_EQ(copied->owner, e);
    // The pointer has to lead to the copy's "root". One still aimed at the template's child would
    // move the template instead of the spawned figure.
    EXPECT_EQ(copied->rootTransform, &e->gameObject->Find("root")->transform());
  }
  EXPECT_EQ(ec->owner, nullptr) << "the template itself stays a template";
  // One root for each of the two copies, and none for the template.
  EXPECT_EQ(scene->roots().size(), 2u);
}

TEST_F(SpawnTest, DefaultSpawnGameObjectPlacesTheCopyUnderItsParent) {
  SceneObject* holder = scene->CreateObject("holder");
  GameFunction hooks;
  SceneObject* copy = hooks.onSpawnGameObjectFromPool(&prefab, &holder->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), holder);
  EXPECT_EQ(copy->name(), "figure");
  // Without a parent the copy becomes a root object of the active scene.
  SceneObject* loose = GameFunction::DefaultSpawnGameObject(&prefab, nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_EQ(loose->scene(), scene);
}

TEST_F(SpawnTest, ALevelCopyRefersToItsOwnEntities) {
  SceneObject level("Level01");
  auto* holder = level.AddBehaviour<Level>();
  // Plain values: the copy must hold an equal list.
  holder->enemyTypes = {CharacterType::Mini, CharacterType::Big};
  for (const char* name : {"a", "b"}) {
    auto* figure = level.AddChild(name)->AddBehaviour<EntityComponent>();
    figure->Add<FallItemComponent>();
    // These pointers refer to behaviours on the level's own children, so copying them unchanged
    // would leave the new level driving the old figures.
    holder->levelEntities.push_back(figure);
  }
  SceneObject* copy = engine::Instantiate(level);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetBehaviour<Level>();
  EXPECT_EQ(copied->enemyTypes, holder->enemyTypes);
  ASSERT_EQ(copied->levelEntities.size(), 2u);
  // Instantiate redirects each pointer to the child with the same place in the copy, and the list
  // keeps its order.
  EXPECT_EQ(copied->levelEntities[0], copy->Find("a")->GetBehaviour<EntityComponent>());
  EXPECT_EQ(copied->levelEntities[1], copy->Find("b")->GetBehaviour<EntityComponent>());
}
