// The attack view's framing: from the place it finds, every point of a fight (the hole, both
// fronts) is inside the screen's band, as close as the band allows; the easing follows a target
// that jumps without jumping itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/game/battle_framing.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"

namespace {

using namespace content::game;
using engine::Vec3;

// A front: a rank of fighters of `height` from x0 to x1 at depth z, every unit along x.
struct Front {
  float x0, x1, z, height;
};

struct Case {
  const char* name;
  int width, height;
  std::vector<Front> fronts;
  bool hole;  // the parked hole (0, 0, -2) and the room beside it
};

class FramingTest : public ::testing::Test {
 protected:
  FramingTest() {
    engine::Scene* scene = loop.scenes().CreateScene("S");
    camera = scene->CreateObject("Camera")->AddBehaviour<engine::Camera>();
    camera->fieldOfView = 55.0f;
  }
  // The points a view of the case must hold: each fighter's feet and head, the hole's rim.
  static std::vector<Vec3> Points(const Case& c) {
    std::vector<Vec3> points;
    for (const Front& f : c.fronts)
      for (float x = f.x0; x <= f.x1 + 1e-4f; x += 1.0f) {
        points.push_back(Vec3(x, 0.0f, f.z));
        points.push_back(Vec3(x, f.height, f.z));
      }
    if (c.hole)
      for (const Vec3& p : {Vec3(-1.0f, 0.0f, -3.0f), Vec3(1.0f, 0.0f, -1.0f), Vec3(7.0f, 0.5f, -2.0f)}) points.push_back(p);
    return points;
  }
  // Normalised device coordinates of `p` seen from the camera, on a screen of the case's size.
  Vec3 Ndc(const Vec3& p, const Case& c) const {
    const Vec3 s = camera->WorldToScreenPoint(p, c.width, c.height);
    return Vec3(2.0f * s.x / static_cast<float>(c.width) - 1.0f, 2.0f * s.y / static_cast<float>(c.height) - 1.0f, s.z);
  }

  engine::FrameLoop loop;
  engine::Camera* camera = nullptr;
};

TEST_F(FramingTest, EveryPointOfTheFightIsInTheBandAsCloseAsItAllows) {
  const Case cases[] = {
      {"start: hole and the enemies' ranks far off", 540, 960, {{-4, 4, 46, 0.8f}, {-4, 4, 50, 2.0f}}, true},
      {"fronts closing in", 540, 960, {{-4, 4, 12, 0.8f}, {-3, 3, 32, 1.2f}}, false},
      {"the clash", 540, 960, {{-3, 3, 26, 0.8f}, {-3, 3, 28, 2.0f}}, false},
      {"the clash, tall phone", 1080, 1920, {{-3, 3, 26, 0.8f}, {-3, 3, 28, 2.0f}}, false},
      {"the clash, landscape", 960, 540, {{-3, 3, 26, 0.8f}, {-3, 3, 28, 2.0f}}, false},
      {"start, landscape", 960, 540, {{-4, 4, 46, 0.8f}, {-4, 4, 50, 2.0f}}, true},
      {"a wide line, landscape", 960, 540, {{-12, 12, 20, 0.8f}, {-12, 12, 22, 0.8f}}, false},
      {"off to one side", 540, 960, {{6, 11, 30, 1.2f}, {7, 12, 33, 1.2f}}, false},
      {"released ones near the hole", 540, 960, {{-4, 4, 3, 0.8f}, {-4, 4, 40, 1.2f}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramingLens lens;
    lens.aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
    FramingFit fit(lens);
    const std::vector<Vec3> points = Points(c);
    for (const Vec3& p : points) fit.Add(p);
    camera->transform().SetPositionAndRotation(fit.Position(), engine::QuatLookRotation(FramingForward(lens)));
    float top = -2.0f, bottom = 2.0f, side = 0.0f;
    for (const Vec3& p : points) {
      const Vec3 n = Ndc(p, c);
      EXPECT_GT(n.z, 0.0f) << "in front of the camera";
      EXPECT_GE(n.y, lens.bandBottom - 1e-3f) << "over the attack buttons: " << p.x << " " << p.y << " " << p.z;
      EXPECT_LE(n.y, lens.bandTop + 1e-3f) << "under the top band: " << p.x << " " << p.y << " " << p.z;
      EXPECT_LE(std::abs(n.x), lens.bandSide + 1e-3f) << "within the sides: " << p.x << " " << p.y << " " << p.z;
      top = std::max(top, n.y), bottom = std::min(bottom, n.y), side = std::max(side, std::abs(n.x));
    }
    // As close as it can be: the fight touches the band's top and bottom, or its sides.
    const bool fillsHeight = std::abs(top - lens.bandTop) < 0.01f && std::abs(bottom - lens.bandBottom) < 0.01f;
    const bool fillsWidth = std::abs(side - lens.bandSide) < 0.01f;
    EXPECT_TRUE(fillsHeight || fillsWidth) << "top " << top << " bottom " << bottom << " side " << side;
    if (fillsWidth && !fillsHeight) {
      // Fitted by its width: kept in the middle of the band.
      const float middle = 0.5f * (lens.bandTop + lens.bandBottom);
      EXPECT_NEAR(0.5f * (top + bottom), middle, 0.03f);
    }
    // No sky: the screen's top edge still looks down at the ground.
    EXPECT_LT(camera->ScreenPointToRay(Vec3(0.5f * static_cast<float>(c.width), static_cast<float>(c.height), 0.0f), c.width, c.height).direction.y, -0.1f);
  }
}

TEST_F(FramingTest, ALoneFighterIsFramedNoCloserThanTheLeastGround) {
  FramingLens lens;
  FramingFit one(lens), patch(lens);
  one.Add(Vec3(2.0f, 0.0f, 20.0f));
  one.Add(Vec3(2.0f, 0.8f, 20.0f));
  one.Widen(6.0f, 6.0f);
  for (float x : {-1.0f, 5.0f})
    for (float z : {17.0f, 23.0f}) patch.Add(Vec3(x, 0.0f, z)), patch.Add(Vec3(x, 0.8f, z));
  // The same place as for a 6 x 6 patch of ground round it.
  const Vec3 a = one.Position(), b = patch.Position();
  EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-3f);
  EXPECT_GT(glm::length(a - Vec3(2.0f, 0.0f, 20.0f)), 8.0f);
}

TEST_F(FramingTest, EasingFollowsAJumpingTargetWithoutJumping) {
  const float dt = 1.0f / 60.0f, smoothTime = 0.35f;
  Vec3 at(0.0f), velocity(0.0f);
  float largestStep = 0.0f, largestChange = 0.0f, lastStep = 0.0f;
  // The target jumps 20 units, then moves on steadily, then jumps back part of the way.
  for (int frame = 0; frame < 240; ++frame) {
    const Vec3 target = frame < 120 ? Vec3(0.0f, 0.0f, 20.0f + 0.05f * static_cast<float>(frame)) : Vec3(0.0f, 5.0f, 10.0f);
    const Vec3 next = SmoothToward(at, target, velocity, smoothTime, dt);
    const float step = glm::length(next - at);
    largestStep = std::max(largestStep, step);
    largestChange = std::max(largestChange, std::abs(step - lastStep));
    lastStep = step;
    at = next;
    if (frame == 119) {
      EXPECT_LT(glm::length(at - target), 0.05f * smoothTime * 60.0f * 1.1f) << "keeps up with a moving target";
    }
  }
  EXPECT_LT(largestStep, 1.0f) << "20 units crossed over many frames, not in one";
  EXPECT_LT(largestChange, 0.2f) << "and no kick: the speed builds up over frames";
  EXPECT_LT(glm::length(at - Vec3(0.0f, 5.0f, 10.0f)), 0.01f) << "settled";
  // A frame of no time moves nothing.
  Vec3 v(1.0f);
  EXPECT_EQ(SmoothToward(Vec3(1.0f), Vec3(5.0f), v, smoothTime, 0.0f), Vec3(1.0f));
}

}  // namespace
