// SplineMeshComponent and SplineMeshGenerator: segment look-up on open and looping paths, the
// Bezier point and rotation, ring placement by density, and the mesh that joins the rings.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/services_extra/spline_mesh_component.hpp"
#include "game/services_extra/spline_mesh_generator.hpp"
#include "tests/support/expect_near.hpp"

using sinkhole::test::VecNear;

namespace {

using engine::Vec3;
using Mallow::SplineMeshComponent;
using Mallow::SplineMeshGenerator;

// Builds small paths by hand and compares the component's points and the generator's mesh with
// values worked out separately. Node() adds a position, a control point and a segment length to
// the list; a test then sets the total distance, which is not derived from the lengths. GetPoint
// turns a distance into a segment and a fraction t of it, and the generator places one copy of the
// profile, a ring, at each step along the path. Rings and RingCentre take the flat vertex list
// apart again.
class SplineMeshTest : public ::testing::Test {
 protected:
  SplineMeshTest() : root("Spline") { spline = root.AddBehaviour<SplineMeshComponent>(); }

  // A node at `position` whose segment bends through `control`.
  void Node(const Vec3& position, const Vec3& control, float length, float yawDegrees = 0.0f) {
    engine::SceneObject* node = root.AddChild("Node");
    node->transform().SetPosition(position);
    node->transform().SetEulerAngles({0, yawDegrees, 0});
    engine::SceneObject* c = node->AddChild("Control");
    // Placed after its parent has been moved and turned, since a child is carried along by later
    // changes to the node.
    c->transform().SetPosition(control);
    // The list holds pointers to transforms owned by the objects under root, so they stay valid
    // for the whole test.
    spline->nodes.push_back({&node->transform(), &c->transform(), length});
  }
  // Three nodes with L = 2, 3, 5 and bent segments.
  void ThreeNodes(bool loop) {
    Node({0, 0, 0}, {1, 0, 1}, 2);
    Node({2, 0, 0}, {3, 1, 0}, 3);
    Node({4, 0, 2}, {2, 2, 2}, 5);
    spline->isLoop = loop;
    spline->totalDistance = 10;
  }
  // The curve from node i to node j. Only the starting node's control point bends it; node j gives
  // nothing but its position.
  Vec3 Bezier(int i, int j, float t) const {
    const auto& a = spline->nodes[static_cast<std::size_t>(i)];
    const auto& b = spline->nodes[static_cast<std::size_t>(j)];
    const float u = 1 - t;
    return u * u * a.nodeTransform->position() + 2 * t * u * a.controlPoint->position() +
           t * t * b.nodeTransform->position();
  }
  std::size_t Rings(const engine::Mesh& mesh) const { return mesh.vertices.size() / spline->shape.size(); }
  // The mean of the ring's points. It equals the path point when the profile is balanced about the
  // path, as the default one from -0.5 to 0.5 is.
  Vec3 RingCentre(const engine::Mesh& mesh, std::size_t ring) const {
    const std::size_t k = spline->shape.size();
    Vec3 sum(0);
    for (std::size_t p = 0; p < k; ++p) sum += mesh.vertices[ring * k + p];
    return sum / static_cast<float>(k);
  }

  engine::SceneObject root;
  SplineMeshComponent* spline = nullptr;
};

TEST_F(SplineMeshTest, PointsFindTheirSegmentOnLoopsAndOpenPaths) {
  struct Case {
    bool loop;
    float distance;
    int segment, next;
    float t;
  };
  // The lengths 2, 3 and 5 put the joints at 2, 5 and 10. Distance 9 is thus 9 - 5 = 4 into the
  // last segment, and 4 / 5 = 0.8.
  const std::vector<Case> cases = {
      {true, 11.0f, 0, 1, 0.5f},         // wraps to 1
      {true, 2.0f, 0, 1, 1.0f},          // d - L0 is 0, not more: the end of the first segment
      {true, 9.0f, 2, 0, 0.8f},          // the closing segment runs back to the first node
      {false, 2.5f, 1, 2, 0.5f / 3.0f},  // open: segment 1, 0.5 into it
      {false, 0.0f, 0, 1, 0.0f},
  };
  for (const Case& c : cases) {
    // Only the list is emptied; the node objects of earlier cases stay under root, unused.
    spline->nodes.clear();
    ThreeNodes(c.loop);
    const Mallow::NodePoint p = spline->GetPoint(c.distance, Vec3(0));
    EXPECT_TRUE(VecNear(p.position, Bezier(c.segment, c.next, c.t))) << (c.loop ? "loop" : "open");
  }
}

TEST_F(SplineMeshTest, AMidwayControlPointGivesTheMidpointAndRotationsBlend) {
  Node({0, 0, 0}, {0, 0, 1}, 2);
  Node({0, 0, 2}, {0, 0, 2}, 2, /*yaw=*/90.0f);
  spline->totalDistance = 2;
  // Distance 1 of 2 gives t = 0.5, so z = 0.5 * 1 + 0.25 * 2 = 1 before the offset of 10 in x is
  // added.
  const Mallow::NodePoint p = spline->GetPoint(1.0f, Vec3(10, 0, 0));
  EXPECT_TRUE(VecNear(p.position, Vec3(10, 0, 1))) << "midpoint plus the offset";
  EXPECT_TRUE(VecNear(p.rotation * Vec3(0, 0, 1), glm::normalize(Vec3(1, 0, 1)))) << "half way from 0 to 90 degrees";
}

TEST_F(SplineMeshTest, SixRingsAtDensityPointTwoOverALengthOfOne) {
  // With the control point half way, z = 2t(1 - t) * 0.5 + t * t = t, so the rings are spaced as
  // evenly as the distances: a step of 0.2 over a length of 1 makes five gaps and six rings.
  Node({0, 0, 0}, {0, 0, 0.5f}, 1);
  Node({0, 0, 1}, {0, 0, 1}, 0);
  spline->totalDistance = 1.0f;
  engine::Mesh mesh;
  SplineMeshGenerator::GenerateMeshData(*spline, mesh);
  ASSERT_EQ(Rings(mesh), 6u);
  const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  for (std::size_t r = 0; r < 6; ++r) EXPECT_NEAR(RingCentre(mesh, r).z, expected[r], 1e-5f) << r;
  // A flat strip one unit wide: the default profile runs from x = -0.5 to 0.5.
  EXPECT_TRUE(VecNear(mesh.vertices[0], Vec3(-0.5f, 0, 0))) << "profile start";
  EXPECT_TRUE(VecNear(mesh.vertices[1], Vec3(0.5f, 0, 0))) << "profile end";
  // Five gaps between rings, one edge in the two-point profile, two triangles for each quad.
  EXPECT_EQ(mesh.triangleCount(), 5 * 1 * 2);
  // Index 3 is the second point of the second ring, since a ring has two vertices.
  EXPECT_EQ(mesh.uv[3], engine::Vec2(0.5f, 0.5f)) << "every ring has the profile's uvs";
  EXPECT_NEAR(std::abs(mesh.normals[0].y), 1.0f, 1e-5f) << "normals recomputed from the flat strip";
}

TEST_F(SplineMeshTest, TheLastRingOfAnOpenPathLandsOnItsLastNode) {
  Node({0, 0, 0}, {0, 0, 0.5f}, 1);
  Node({0, 0, 1}, {5, 5, 5}, 0);  // the last node's own segment has no length
  // The path ends exactly where the first segment does. If the last node's segment were used, its
  // far-off control point or its zero length could pull the ring away.
  spline->totalDistance = 1.0f;
  engine::Mesh mesh;
  SplineMeshGenerator::GenerateMeshData(*spline, mesh);
  EXPECT_TRUE(VecNear(RingCentre(mesh, Rings(mesh) - 1), Vec3(0, 0, 1))) << "closing ring";
}

TEST_F(SplineMeshTest, ALoopsLastRingWrapsOntoItsFirst) {
  ThreeNodes(/*loop=*/true);
  // A total of 10 in steps of 0.5 makes 20 gaps and 21 rings. The last one, ring 20, lies at
  // distance 10, which wraps to 0.
  spline->splineDensity = 0.5f;
  engine::Mesh mesh;
  SplineMeshGenerator::GenerateMeshData(*spline, mesh);
  ASSERT_EQ(Rings(mesh), 21u);
  for (std::size_t p = 0; p < spline->shape.size(); ++p)
    EXPECT_TRUE(VecNear(mesh.vertices[20 * spline->shape.size() + p], mesh.vertices[p])) << "closing ring";
}

TEST_F(SplineMeshTest, VertexAndTriangleCountsFollowRingsAndProfilePoints) {
  struct Case {
    float totalDistance, density;
    std::size_t keys, vertices;
    int triangles;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.2f, 2, 2, 0},    // one ring at 0: vertices, no triangles
      {3.0f, 1.0f, 3, 12, 12},  // four rings of three points: 2 x 3 x 2 triangles
      {2.0f, 0.0f, 2, 2, 0},    // no step: only the ring at the end
  };
  for (const Case& c : cases) {
    spline->nodes.clear();
    // The first segment is 3 long, so the distances of all the cases stay on it and the counts
    // depend only on the total and the density.
    Node({0, 0, 0}, {0, 0, 1}, 3);
    Node({0, 0, 3}, {0, 0, 3}, 1);
    spline->totalDistance = c.totalDistance;
    spline->splineDensity = c.density;
    spline->shape.clear();
    // Spreads the keys evenly from 0 to 1: three keys lie at 0, 0.5 and 1. At least two are
    // needed, as keys - 1 is the divisor.
    for (std::size_t k = 0; k < c.keys; ++k)
      spline->shape.push_back({static_cast<float>(k) / static_cast<float>(c.keys - 1), 0.1f * static_cast<float>(k)});
    engine::Mesh mesh;
    SplineMeshGenerator::GenerateMeshData(*spline, mesh);
    EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.totalDistance;
    EXPECT_EQ(mesh.triangleCount(), c.triangles) << c.totalDistance;
  }
}

TEST_F(SplineMeshTest, ALoopOfNoLengthStaysAtItsFirstNode) {
  ThreeNodes(/*loop=*/true);
  // Wrapping by a total of 0 has no usable remainder, since fmod(0, 0) is NaN, so the position
  // must come out finite and at the start.
  spline->totalDistance = 0.0f;
  EXPECT_TRUE(VecNear(spline->GetPoint(0.0f, Vec3(0)).position, Vec3(0))) << "start";
}

}  // namespace
