// Fall items: contacts with the hole and the receiver, the falling flag and the escape back to
// "Idle", the end-of-phase clearance; and on the real physics, figures too big for the opening.
#include "tests/game/collect/collect_stage.hpp"

#include "engine/scene/scene_object.hpp"
#include "game/frame/game_function.hpp"

namespace {

using namespace sinkhole::test::collect;

using Mallow::CharacterType;

class FallItems : public CollectStage {
 protected:
  void Record() {
    bus().onFallItemEnteredHole += [this](FallItemComponent* f) { log.push_back("entered:" + Name(f)); };
    bus().onFallItemReceived += [this](FallItemComponent* f) { log.push_back("received:" + Name(f)); };
    bus().onRemovedEntity += [this](Mallow::Entity* e) { log.push_back("removed:" + e->gameObject->name()); };
  }
  static std::string Name(FallItemComponent* f) { return f->owner->gameObject->name(); }
  static FallItemComponent* Item(Mallow::EntityComponent* figure) { return figure->owner->GetComponent<FallItemComponent>(); }
  static TriggerHandler* Handler(Mallow::EntityComponent* figure) { return Item(figure)->triggerHandler; }
  static engine::AnimationController* Animator(Mallow::EntityComponent* figure) {
    return figure->owner->GetComponent<FallItemMovementComponent>()->animator;
  }
  // Steers the hole along a drag for `seconds`, then lets go.
  void Steer(Vec2 drag, float seconds) {
    bus().onOneTouchBegin(Vec3(300, 300, 0));
    bus().onOneTouchMove(Vec3(Vec2(300, 300) + drag, 0));
    loop.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f));
    bus().onOneTouchEnded(Vec3(Vec2(300, 300) + drag, 0));
  }
  bool Received(Mallow::EntityComponent* figure) const {
    return std::count(log.begin(), log.end(), "received:" + figure->sceneObject()->name()) == 1;
  }
  std::vector<std::string> log;
};

TEST_F(FallItems, ContactsAreClassifiedByWhatTheOtherColliderBelongsTo) {
  Mallow::EntityComponent* a = AddFigure(CharacterType::Mini, {5, 5});
  Mallow::EntityComponent* b = AddFigure(CharacterType::Mini, {-5, 5});
  engine::SceneObject* wall = scene->CreateObject("Wall");
  auto* wallBox = wall->AddBehaviour<engine::BoxCollider>();
  Boot();
  Record();
  engine::Collider& holeTrigger = *holeComponent->collider;
  engine::Collider& receiverTrigger = *receiver->GetBehaviour<engine::BoxCollider>();
  Handler(a)->OnTriggerEnter(holeTrigger);
  EXPECT_TRUE(Item(a)->isFalling);
  Handler(a)->OnTriggerEnter(*wallBox);  // no entity: nothing
  Handler(a)->OnTriggerEnter(*b->sceneObject()->GetBehaviour<engine::BoxCollider>());  // a figure: nothing
  Item(a)->isFalling = false;
  Handler(a)->OnTriggerEnter(holeTrigger);  // every brush counts again
  EXPECT_TRUE(Item(a)->isFalling);
  Handler(a)->OnTriggerEnter(receiverTrigger);
  EXPECT_EQ(log, (std::vector<std::string>{"entered:Figure0", "entered:Figure0", "removed:Figure0", "received:Figure0"}));
  EXPECT_FALSE(a->sceneObject()->activeSelf());
  EXPECT_EQ(master->entityManager()->GetEntityNumbers<FallItemComponentGroup>(), 1);
  EXPECT_EQ(Item(a)->point, 1);  // still readable after removal
}

TEST_F(FallItems, OnlyFiguresFiledAtGameStartAreWired) {
  AddFigure(CharacterType::Mini, {5, 5});
  Boot();
  Mallow::EntityComponent* late = AddFigure(CharacterType::Mini, {-5, 5});
  bus().onSpawnedEntity(late->ToEntity());
  EXPECT_TRUE(Handler(figures[0])->onTriggerEntityEnter.Count() == 1);
  EXPECT_TRUE(Handler(late)->onTriggerEntityEnter.Empty());
  EXPECT_EQ(Handler(figures[0])->entity, figures[0]->owner);
}

TEST_F(FallItems, TheTransferRemovesEveryFigureStillOnTheGroundOnce) {
  for (int i = 0; i < 4; ++i) AddFigure(CharacterType::Medium, {-6.0f + 3.0f * static_cast<float>(i), 6});
  Boot();
  Record();
  Handler(figures[1])->OnTriggerEnter(*receiver->GetBehaviour<engine::BoxCollider>());
  log.clear();
  bus().onTransferPhase();
  EXPECT_EQ(log, (std::vector<std::string>{"removed:Figure0", "removed:Figure2", "removed:Figure3"}));
  EXPECT_EQ(master->entityManager()->GetEntityNumbers<FallItemComponentGroup>(), 0);
}

// After the transfer the field's figures may still show for a few frames (they are hidden a
// batch a frame): one that touches the hole or drops onto the receiver then counts for nothing.
TEST_F(FallItems, AFigureStillShownAfterTheTransferCountsForNothing) {
  for (int i = 0; i < 3; ++i) AddFigure(CharacterType::Mini, {-6.0f + 3.0f * static_cast<float>(i), 6});
  Boot(GameSystems());
  Record();
  bus().onTransferPhase();
  ASSERT_TRUE(figures[0]->sceneObject()->activeSelf()) << "still shown while held";
  log.clear();
  Handler(figures[0])->OnTriggerEnter(*holeComponent->collider);
  Handler(figures[0])->OnTriggerEnter(*receiver->GetBehaviour<engine::BoxCollider>());
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Item(figures[0])->isFalling);
  const Mallow::GameFunction& pool = *master->gameFunction();
  EXPECT_EQ(pool.HideRemovedEntities(2), 1u) << "oldest first, two at a time";
  EXPECT_TRUE(figures[2]->sceneObject()->activeSelf());
  EXPECT_EQ(pool.HideRemovedEntities(2), 0u);
  for (Mallow::EntityComponent* f : figures) EXPECT_FALSE(f->sceneObject()->activeSelf());
}

TEST_F(FallItems, AFigureThatGetsAwayIsSetBackToIdleOnce) {
  Mallow::EntityComponent* f = AddFigure(CharacterType::Mini, {4, 0});
  BootAndStart();
  Item(f)->isFalling = true;
  Animator(f)->Play("Run");
  // radius 1 + its scale 0.5: at a distance of 1.5 or less nothing happens.
  hole->transform().SetPosition(Vec3(2.6f, 0, 0));
  master->OnUpdate(0.0f);
  EXPECT_TRUE(Item(f)->isFalling);
  hole->transform().SetPosition(Vec3(2.4f, 0, 0));
  master->OnUpdate(0.0f);
  EXPECT_FALSE(Item(f)->isFalling);
  EXPECT_TRUE(Animator(f)->GetNextAnimatorStateInfo().IsName("Idle"));
  // A quick blend: 0.05 of the 1 s Idle clip, so 0.03 s into it Idle weighs 0.6, and after
  // 0.06 s the blend is over.
  Animator(f)->AdvanceAnimation(0.0f);  // shows the blend's start
  Animator(f)->AdvanceAnimation(0.03f);
  EXPECT_NEAR(Animator(f)->transitionWeight(), 0.6f, 1e-3f);
  Animator(f)->AdvanceAnimation(0.03f);
  EXPECT_FALSE(Animator(f)->IsInTransition());
  EXPECT_TRUE(Animator(f)->GetCurrentAnimatorStateInfo().IsName("Idle"));
  Animator(f)->Play("Run", 0, 0.0f);  // as if something else played it since
  loop.RunFrames(3);
  master->OnUpdate(0.0f);
  EXPECT_FALSE(Animator(f)->IsInTransition());
  EXPECT_TRUE(Animator(f)->GetCurrentAnimatorStateInfo().IsName("Run"));
}

TEST_F(FallItems, AFigureThatSlidOffTheRimReturnsToIdleOnceOnThePhysics) {
  Mallow::EntityComponent* f = AddFigure(CharacterType::Mini, {2.0f, 0.0f});
  BootAndStart();
  Record();
  loop.RunFrames(10);  // settle on the ground
  Steer({10, 0}, 0.15f);  // the hole's trigger reaches the figure, its opening does not
  loop.RunFrames(5);
  ASSERT_EQ(std::count(log.begin(), log.end(), "entered:Figure0"), 1) << holePosition().x;
  EXPECT_TRUE(Item(f)->isFalling);
  Steer({-10, 0}, 0.5f);  // away again
  loop.RunFrames(5);
  EXPECT_FALSE(Item(f)->isFalling);
  EXPECT_TRUE(Animator(f)->GetCurrentAnimatorStateInfo().IsName("Idle") ||
              Animator(f)->GetNextAnimatorStateInfo().IsName("Idle"));
  Animator(f)->Play("Run", 0, 0.0f);
  loop.RunFrames(30);
  EXPECT_TRUE(Animator(f)->GetCurrentAnimatorStateInfo().IsName("Run"));  // once only
  EXPECT_TRUE(f->sceneObject()->activeSelf());
  EXPECT_GT(f->sceneObject()->transform().position().y, 0.0f);
}

TEST_F(FallItems, AFigureBiggerThanTheOpeningWaitsForTheHoleToGrow) {
  Mallow::EntityComponent* big = AddFigure(CharacterType::Big, {0.0f, 4.0f}, 5);
  BootAndStart();
  Record();
  loop.RunFrames(10);
  Steer({0, 10}, 4.0f / 6.0f);  // right under it at 6 units/s
  loop.RunFrames(60);
  ASSERT_NEAR(holePosition().z, 4.0f, 0.11f);
  EXPECT_FALSE(Received(big));
  EXPECT_NEAR(big->sceneObject()->transform().position().y, FigureSize(CharacterType::Big) * 0.5f, 0.05f);
  EXPECT_TRUE(Item(big)->isFalling);  // it touches the hole, but rests on the rim

  bus().onGetPoint(10);  // radius 1.5: still too small for a box of 2.6
  loop.RunFrames(60);
  EXPECT_FALSE(Received(big));
  bus().onGetPoint(10);  // radius 2: it drops through
  loop.RunFrames(90);
  EXPECT_TRUE(Received(big));
  EXPECT_EQ(save().scaleLevel, 2);
}

}  // namespace
