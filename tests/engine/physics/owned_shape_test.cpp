// A triangle mesh's arrays give Bullet the box of their triangles up front: a shape built over
// them has exactly the box (and so the tree) Bullet finds by itself, for every mesh the arrays
// are pointed at in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/detail/owned_shape.hpp"

namespace {

using engine::physics_detail::PointMeshAtArrays;
using engine::physics_detail::TriangleArrays;

struct Case {
  const char* name;
  std::vector<btVector3> vertices;
  std::vector<int> indices;
};

// The box of a shape that Bullet builds over the data on its own (no box given).
void BulletsBox(const Case& c, btVector3& lo, btVector3& hi) {
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(c.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(c.indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(c.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(c.vertices.data());
  part.m_vertexStride = sizeof(btVector3);
  btTriangleIndexVertexArray mesh;
  mesh.addIndexedMesh(part, PHY_INTEGER);
  ASSERT_FALSE(mesh.hasPremadeAabb());
  btBvhTriangleMeshShape shape(&mesh, true, true);
  shape.getAabb(btTransform::getIdentity(), lo, hi);
}

bool Same(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }

TEST(TriangleArrays, GiveTheBoxBulletFindsForEachMeshInTurn) {
  const Case cases[] = {
      {"two triangles", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, {0, 1, 2, 0, 2, 3}},
      // A vertex no triangle uses is not in the box; leftover indices make no triangle.
      {"unused vertex", {{-1, 2, 3}, {5, 2, 3}, {2, 7, -3}, {100, 100, 100}, {-50, 0, 0}}, {0, 1, 2, 4, 3}},
      {"smaller after larger", {{0.25f, 0, 0.5f}, {0.75f, 0, 0.5f}, {0.5f, 0.125f, 0.75f}}, {0, 1, 2}},
      {"negative only", {{-9, -8, -7}, {-3, -8, -7}, {-3, -2, -1}, {-9, -2, -7}}, {0, 1, 2, 2, 3, 0}},
  };
  TriangleArrays arrays;  // pointed at each case in turn, as a ground cell's arrays are
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrays.vertices = c.vertices;
    arrays.indices = c.indices;
    PointMeshAtArrays(arrays);
    ASSERT_TRUE(arrays.mesh->hasPremadeAabb());
    btBvhTriangleMeshShape shape(arrays.mesh.get(), true, true);
    btVector3 lo, hi, bulletLo, bulletHi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    BulletsBox(c, bulletLo, bulletHi);
    EXPECT_TRUE(Same(lo, bulletLo)) << lo.x() << " " << lo.y() << " " << lo.z();
    EXPECT_TRUE(Same(hi, bulletHi)) << hi.x() << " " << hi.y() << " " << hi.z();
  }
}

}  // namespace
