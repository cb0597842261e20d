// Contact reports: trigger enter and exit once per crossing, contact begin once per begin on
// both sides, and silence about disabled colliders and deactivated objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using namespace sinkhole::test::physics;

namespace {

// Runs small scenes through the physics loop and compares what the ContactLog behaviours heard
// with the exact list expected. Entries read enter, exit or hit followed by the other object's
// name, and solid contacts also leave a Collision to inspect. Comparing whole lists catches
// repeated and surplus reports as well as absent ones. A log has to be attached before the frames
// whose reports it should hear. Drifter supplies bodies on straight, steady paths, so the frame of
// a crossing can be worked out by hand.
class ContactsTest : public PhysicsFixture {
 protected:
  // A ball that drifts without gravity.
  SceneObject* Drifter(const std::string& name, Vec3 position, Vec3 velocity) {
    SceneObject* o = Ball(name, position, 0.25f);
    Rb(o)->SetUseGravity(false);
    Rb(o)->SetVelocity(velocity);
    return o;
  }
};

TEST_F(ContactsTest, TriggerReportsEnterAndExitOncePerCrossing) {
  SceneObject* gate = StaticBox("Gate", Vec3(0, 1, 0), Vec3(1, 2, 2), true);
  auto* gateLog = gate->AddBehaviour<ContactLog>();
  SceneObject* ball = Drifter("Ball", Vec3(-3, 1, 0), Vec3(4, 0, 0));
  auto* ballLog = ball->AddBehaviour<ContactLog>();
  // Back and forth across the gate: three crossings in 300 frames at 4 units/s.
  for (int frame = 0; frame < 300; ++frame) {
    const float x = ball->transform().position().x;
    const Vec3 v = Rb(ball)->velocity();
    // The direction is tested along with the position, so a ball that has just turned but is still
    // beyond 3 is not turned back again. Of the 20 units travelled, three crossings take a little
    // over 18; the run ends with the ball on its way back but still right of x = 0.75, where it
    // would touch the gate a fourth time.
    if ((x > 3.0f && v.x > 0) || (x < -3.0f && v.x < 0)) Rb(ball)->SetVelocity(-v);
    loop.Frame(1.0f / 60.0f);
  }
  const std::vector<std::string> gateSaw = {"enter:Ball", "exit:Ball", "enter:Ball", "exit:Ball",
                                            "enter:Ball", "exit:Ball"};
  EXPECT_EQ(gateLog->events, gateSaw);
  const std::vector<std::string> ballSaw = {"enter:Gate", "exit:Gate", "enter:Gate", "exit:Gate",
                                            "enter:Gate", "exit:Gate"};
  EXPECT_EQ(ballLog->events, ballSaw);
  // Passing through a trigger makes enter and exit reports but no solid contact.
  EXPECT_TRUE(ballLog->collisions.empty());
}

TEST_F(ContactsTest, ContactBeginIsReportedOnceToBothSidesWhileResting) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddBehaviour<ContactLog>();
  SceneObject* ball = Ball("Ball", Vec3(0, 2, 0), 0.5f);
  auto* ballLog = ball->AddBehaviour<ContactLog>();
  loop.RunFrames(300);  // lands, settles, falls asleep
  EXPECT_EQ(ballLog->events, std::vector<std::string>{"hit:Ground"});
  EXPECT_EQ(groundLog->events, std::vector<std::string>{"hit:Ball"});

  ASSERT_EQ(ballLog->collisions.size(), 1u);
  const Collision& seenByBall = ballLog->collisions[0];
  EXPECT_EQ(seenByBall.collider, ground->GetBehaviour<BoxCollider>());
  // The ground has no rigidbody, so the ball sees null here, while the ground's own report below
  // names the ball's body.
  EXPECT_EQ(seenByBall.rigidbody, nullptr);
  ASSERT_GE(seenByBall.contactCount, 1);
  EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0.0f, 0.05f);
  // The normal points from the other collider towards the object receiving the report, so the two
  // sides get opposite signs.
  EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-3f);  // pushes the ball up
  EXPECT_EQ(seenByBall.GetContact(0).thisCollider, ball->GetBehaviour<SphereCollider>());
  const Collision& seenByGround = groundLog->collisions.at(0);
  EXPECT_EQ(seenByGround.rigidbody, Rb(ball));
  EXPECT_EQ(seenByGround.sceneObject, ball);
  EXPECT_NEAR(seenByGround.GetContact(0).normal.y, -1.0f, 1e-3f);

  // A hop: the contact ends in the air and begins again on landing.
  Rb(ball)->SetVelocity(Vec3(0, 4, 0));
  loop.RunFrames(120);
  // Counts run over the whole test: one from the first landing, one from coming down after the
  // hop.
  EXPECT_EQ(ballLog->Count("hit:Ground"), 2);
  EXPECT_EQ(groundLog->Count("hit:Ball"), 2);
}

TEST_F(ContactsTest, TwoMovingBodiesEachHearOfTheOther) {
  SceneObject* a = Drifter("A", Vec3(-2, 1, 0), Vec3(3, 0, 0));
  SceneObject* b = Drifter("B", Vec3(2, 1, 0), Vec3(-3, 0, 0));
  auto* logA = a->AddBehaviour<ContactLog>();
  auto* logB = b->AddBehaviour<ContactLog>();
  // The surfaces start 4 - 2 * 0.25 = 3.5 apart and close at 6 units/s, so they meet after about
  // 35 frames, well within the run.
  loop.RunFrames(90);
  EXPECT_EQ(logA->events, std::vector<std::string>{"hit:B"});
  EXPECT_EQ(logB->events, std::vector<std::string>{"hit:A"});
  EXPECT_EQ(logA->collisions.at(0).rigidbody, Rb(b));
  EXPECT_NEAR(logA->collisions.at(0).GetContact(0).normal.x, -1.0f, 1e-2f);  // B pushes A back
}

TEST_F(ContactsTest, NothingIsReportedAboutADisabledCollider) {
  SceneObject* zone = StaticBox("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
  auto* zoneLog = zone->AddBehaviour<ContactLog>();
  SceneObject* ball = Drifter("Ball", Vec3(0, 1, 0), Vec3(0));
  auto* ballLog = ball->AddBehaviour<ContactLog>();
  auto* sphere = ball->GetBehaviour<SphereCollider>();
  loop.RunFrames(5);
  ASSERT_EQ(zoneLog->events, std::vector<std::string>{"enter:Ball"});

  sphere->SetEnabled(false);  // inside the zone: no exit for it
  loop.RunFrames(5);
  // Moved while the collider is still disabled, so enabling it again finds no overlap to report.
  ball->transform().SetPosition(Vec3(5, 1, 0));
  loop.RunFrames(5);
  sphere->SetEnabled(true);  // outside: nothing either
  loop.RunFrames(5);
  EXPECT_EQ(zoneLog->events, std::vector<std::string>{"enter:Ball"});
  EXPECT_EQ(ballLog->events, std::vector<std::string>{"enter:Zone"});

  ball->transform().SetPosition(Vec3(0, 1, 0));  // back in: a new crossing
  loop.RunFrames(5);
  // Two enters with no exit between them: disabling dropped the pair silently, so the return
  // counts as new.
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball", "enter:Ball"}));
}

TEST_F(ContactsTest, NothingIsReportedAboutADeactivatedObject) {
  SceneObject* zone = StaticBox("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
  auto* zoneLog = zone->AddBehaviour<ContactLog>();
  SceneObject* ball = Drifter("Ball", Vec3(0, 1, 0), Vec3(0));
  loop.RunFrames(5);
  ball->SetActive(false);
  loop.RunFrames(10);
  EXPECT_EQ(zoneLog->events, std::vector<std::string>{"enter:Ball"});
  // The pair is forgotten, not just kept quiet, which is why activating the ball in the same place
  // reports a second enter.
  EXPECT_EQ(world.stats().trackedPairs, 0);
  ball->SetActive(true);
  loop.RunFrames(5);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball", "enter:Ball"}));
}

TEST_F(ContactsTest, FallingAsleepInsideATriggerEndsNothing) {
  Ground();
  SceneObject* zone = StaticBox("Zone", Vec3(0, 1, 0), Vec3(3, 2, 3), true);
  auto* zoneLog = zone->AddBehaviour<ContactLog>();
  SceneObject* ball = Ball("Ball", Vec3(0, 1.5f, 0), 0.5f);
  loop.RunFrames(400);
  // Confirms that the ball really slept; otherwise the unchanged log would say nothing about
  // sleep.
  EXPECT_TRUE(Rb(ball)->IsSleeping());
  EXPECT_EQ(zoneLog->events, std::vector<std::string>{"enter:Ball"});
  Rb(ball)->SetVelocity(Vec3(4, 0, 0));  // rolls out: now it leaves
  loop.RunFrames(60);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
}

TEST_F(ContactsTest, MovedStaticTriggerFindsSleepingBodies) {
  Ground();
  SceneObject* ball = Ball("Ball", Vec3(0, 0.5f, 0), 0.5f);
  auto* ballLog = ball->AddBehaviour<ContactLog>();
  // Starts with its right side at x = -5, clear of the ball, so that the ball can land and fall
  // asleep before the zone arrives.
  SceneObject* zone = StaticBox("Zone", Vec3(-6, 1, 0), Vec3(2, 2, 2), true);
  loop.RunFrames(200);
  ASSERT_TRUE(Rb(ball)->IsSleeping());
  // The zone slides over the resting ball and on past it, moved by its transform only.
  for (int i = 0; i < 120; ++i) {
    // 120 steps of 0.1 carry the zone from x = -6 to 6. It overlaps the ball while its centre is
    // within 1 + 0.5 = 1.5 of it, so both enter and exit fall inside the loop. The ball is asleep,
    // so the crossing has to be found from the zone's movement.
    zone->transform().Translate(Vec3(0.1f, 0, 0));
    loop.Frame(1.0f / 60.0f);
  }
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"hit:Ground", "enter:Zone", "exit:Zone"}));
}

// Hides whatever enters it, as the receiver of falling figures does.
struct HideOnEnter : Behaviour<HideOnEnter> {
  // Deactivates the other object from inside the callback, while further reports of the same step
  // are still due.
  void OnTriggerEnter(Collider& other) override { other.sceneObject()->SetActive(false); }
};

TEST_F(ContactsTest, ReportsDueInTheSameStepAreDroppedOnceAPartyIsDeactivated) {
  SceneObject* first = StaticBox("First", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
  // Added before the log on purpose: the ball is already inactive when the log's turn comes. The
  // other way round, the log would hear the enter first.
  first->AddBehaviour<HideOnEnter>();
  auto* firstLog = first->AddBehaviour<ContactLog>();
  SceneObject* second = StaticBox("Second", Vec3(0, 1, 0), Vec3(3, 3, 3), true);
  auto* secondLog = second->AddBehaviour<ContactLog>();
  SceneObject* ball = Drifter("Ball", Vec3(0, 1, 0), Vec3(0));
  auto* ballLog = ball->AddBehaviour<ContactLog>();
  loop.RunFrames(5);
  EXPECT_FALSE(ball->activeSelf());
  EXPECT_TRUE(firstLog->events.empty());  // after HideOnEnter on the same object: nothing
  // The ball overlaps both zones from the start, so Second's enter is due in the same step. It is
  // dropped because First's report came first and hid the ball.
  EXPECT_TRUE(secondLog->events.empty());
  EXPECT_TRUE(ballLog->events.empty());
}

TEST_F(ContactsTest, ChildTriggerOfARigidbodyReportsToItsObjectAndTheRigidbodys) {
  StaticBox("Wall", Vec3(3, 1, 0), Vec3(1, 2, 2));
  SceneObject* body = Drifter("Body", Vec3(0, 1, 0), Vec3(2, 0, 0));
  auto* bodyLog = body->AddBehaviour<ContactLog>();
  // The child gets no rigidbody of its own; its collider belongs to the parent's body, which is
  // why both objects hear its trigger reports.
  SceneObject* sensor = body->AddChild("Sensor");
  auto* sensorShape = sensor->AddBehaviour<SphereCollider>();
  sensorShape->SetRadius(1.0f);
  sensorShape->SetTrigger(true);
  auto* sensorLog = sensor->AddBehaviour<ContactLog>();
  // The wall's near face is at x = 2.5. At 2 units/s the sensor, radius 1, has 1.5 units to go, or
  // 45 frames; the ball, radius 0.25, has 2.25, or about 68. Stopping at 50 separates the two.
  loop.RunFrames(50);  // the sensor reaches the wall (after 45 frames) before the ball does (68)
  EXPECT_EQ(sensorLog->events, std::vector<std::string>{"enter:Wall"});
  ASSERT_GE(bodyLog->events.size(), 1u);
  EXPECT_EQ(bodyLog->events.front(), "enter:Wall");
  EXPECT_EQ(sensorShape->attachedRigidbody(), Rb(body));
  loop.RunFrames(60);
  EXPECT_EQ(bodyLog->Count("hit:Wall"), 1);  // the solid ball touches it later, once
  // The solid contact comes from the collider on the body itself, so the child hears nothing of
  // it: trigger reports go up to the body, but the body's hits do not go down.
  EXPECT_EQ(sensorLog->Count("hit:Wall"), 0);
}

}  // namespace
