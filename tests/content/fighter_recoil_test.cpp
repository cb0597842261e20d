// Fighters spring back toward their own side when they run into the other side, and a copy made
// while its original springs back does so on its own contacts too.
#include "content/game/fighter_recoil.hpp"

#include <gtest/gtest.h>

#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/headless_services.hpp"

namespace {

using content::game::FighterRecoil;

class FighterRecoilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop_.scenes().Register("Arena", [](engine::Scene& s) { s.CreateObject("World"); });
    loop_.scenes().LoadNow("Arena");
    engine::Scene& scene = *loop_.scenes().activeScene();
    player_ = MakeFighter(scene, "Player", true);
    enemy_ = MakeFighter(scene, "Enemy", false);
  }

  static engine::SceneObject* MakeFighter(engine::Scene& scene, const char* name, bool playerSide) {
    engine::SceneObject* o = scene.CreateObject(name);
    auto* recoil = o->AddBehaviour<FighterRecoil>();
    recoil->body = o->AddBehaviour<engine::Rigidbody>();
    recoil->body->SetUseGravity(false);
    recoil->playerSide = playerSide;
    return o;
  }

  // The fighter runs into `other`, then one frame passes.
  void Meet(engine::SceneObject* fighter, engine::SceneObject* other) {
    engine::Collision c;
    c.sceneObject = other;
    fighter->GetBehaviour<FighterRecoil>()->OnCollisionEnter(c);
    loop_.Frame(1.0f / 60.0f);
  }

  static float VelocityZ(engine::SceneObject* o) { return o->GetBehaviour<FighterRecoil>()->body->velocity().z; }

  engine::FrameLoop loop_;
  sinkhole::test::HeadlessServices services_{loop_};
  engine::SceneObject* player_ = nullptr;
  engine::SceneObject* enemy_ = nullptr;
};

TEST_F(FighterRecoilTest, EachSideSpringsBackTowardItsOwnSideAndNotFromItsOwnSide) {
  Meet(player_, player_);
  EXPECT_FLOAT_EQ(VelocityZ(player_), 0.0f) << "a figure of its own side is no reason to spring back";
  Meet(player_, enemy_);
  EXPECT_FLOAT_EQ(VelocityZ(player_), -3.5f);
  Meet(enemy_, player_);
  EXPECT_FLOAT_EQ(VelocityZ(enemy_), 3.5f);
}

TEST_F(FighterRecoilTest, ACopyMadeWhileItsOriginalSpringsBackSpringsBackOnItsOwnContacts) {
  Meet(player_, enemy_);  // the original is in the middle of springing back
  engine::SceneObject* copy = engine::Instantiate(*player_);
  auto* copyRecoil = copy->GetBehaviour<FighterRecoil>();
  ASSERT_NE(copyRecoil->body, player_->GetBehaviour<FighterRecoil>()->body) << "the copy steers its own body";
  copyRecoil->body->SetVelocity(engine::Vec3(0.0f));
  Meet(copy, enemy_);
  EXPECT_FLOAT_EQ(VelocityZ(copy), -3.5f);
}

}  // namespace
