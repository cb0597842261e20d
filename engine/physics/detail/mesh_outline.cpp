// Flatness and boundary edges of a triangle mesh, and the box where two flat meshes differ.
#include "engine/physics/detail/mesh_outline.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

MeshOutline::Edge MakeEdge(const btVector3& a, const btVector3& b) {
  // Arrays compare coordinate by coordinate, so an edge gets one form whichever way it is walked:
  // (1,0,0) to (0,0,0) and its reverse both give {0,0,0,1,0,0}. Edges match by exact position, not
  // by index, so triangles with their own copies of a corner still share an edge.
  const std::array<float, 3> pa{a.x(), a.y(), a.z()}, pb{b.x(), b.y(), b.z()};
  const bool aFirst = pa < pb;
  const auto& first = aFirst ? pa : pb;
  const auto& second = aFirst ? pb : pa;
  return {first[0], first[1], first[2], second[0], second[1], second[2]};
}

void Grow(btVector3& lo, btVector3& hi, const MeshOutline::Edge& e) {
  lo.setMin(btVector3(e[0], e[1], e[2]));
  lo.setMin(btVector3(e[3], e[4], e[5]));
  hi.setMax(btVector3(e[0], e[1], e[2]));
  hi.setMax(btVector3(e[3], e[4], e[5]));
}

}  // namespace

MeshOutline DescribeOutline(const std::vector<btVector3>& vertices, const std::vector<int>& indices) {
  MeshOutline out;
  std::vector<MeshOutline::Edge> edges;
  DescribeOutline(vertices, indices, out, edges);
  return out;
}

void DescribeOutline(const std::vector<btVector3>& vertices, const std::vector<int>& indices, MeshOutline& out,
                     std::vector<MeshOutline::Edge>& edges) {
  out.planar = false;
  out.normal = btVector3(0, 0, 0);
  out.offset = 0;
  out.boundary.clear();
  edges.clear();
  // Without a whole triangle the outline stays not planar, and ChangedRegion then answers false.
  if (indices.size() < 3) return;
  // The plane of the largest triangle, then every vertex checked against it.
  btVector3 best(0, 0, 0);
  btVector3 origin = vertices[static_cast<std::size_t>(indices[0])];
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const btVector3& a = vertices[static_cast<std::size_t>(indices[t])];
    // The cross product's length is twice the triangle's area. The largest triangle gives the
    // direction least disturbed by rounding, and slivers of zero area are never picked.
    const btVector3 n = (vertices[static_cast<std::size_t>(indices[t + 1])] - a).cross(
        vertices[static_cast<std::size_t>(indices[t + 2])] - a);
    if (n.length2() > best.length2()) {
      best = n;
      origin = a;
    }
  }
  // If every triangle has zero area there is no plane, and `planar` stays false.
  if (best.length2() > 0) {
    out.normal = best.normalized();
    out.offset = out.normal.dot(origin);
    btScalar extent = 0;
    for (int i : indices) extent = std::max(extent, vertices[static_cast<std::size_t>(i)].length());
    // Rounding grows with the coordinates, so the tolerance does too: a farthest corner 200 from
    // the origin allows 0.002, while anything within 1 allows 0.00001.
    const btScalar tolerance = 1e-5f * std::max(extent, btScalar(1));
    // Goes through the indices, so a vertex that no index names cannot make the mesh count as
    // uneven.
    out.planar = std::all_of(indices.begin(), indices.end(), [&](int i) {
      return std::fabs(out.normal.dot(vertices[static_cast<std::size_t>(i)]) - out.offset) <= tolerance;
    });
  }
  // Edges used by exactly one triangle.
  edges.reserve(indices.size());
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    for (int k = 0; k < 3; ++k)
      edges.push_back(MakeEdge(vertices[static_cast<std::size_t>(indices[t + k])],
                               vertices[static_cast<std::size_t>(indices[t + (k + 1) % 3])]));
  // Brings equal edges together for the count below, and leaves `boundary` sorted as ChangedRegion
  // needs it.
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    // A square of two triangles lists six edges; the diagonal appears twice and drops out, leaving
    // the four sides. An edge shared by three or more triangles is left out as well.
    if (j - i == 1) out.boundary.push_back(edges[i]);
    i = j;
  }
}

bool ChangedRegion(const MeshOutline& before, const MeshOutline& after, btVector3& lo, btVector3& hi) {
  if (!before.planar || !after.planar) return false;
  // Normals must point the same way, so the same plane with its winding reversed counts as
  // different.
  if (before.normal.dot(after.normal) < 1.0f - 1e-6f || std::fabs(before.offset - after.offset) > 1e-5f) return false;
  // The box starts inside out, so the first edge sets both corners. If the boundaries are equal it
  // stays that way (lo above hi) and the result is still true: the caller must take that as an
  // empty region.
  lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  hi = -lo;
  // Edges that only one side has: a merge of the two sorted lists.
  auto a = before.boundary.begin(), b = after.boundary.begin();
  // With e1, e2 before and e2, e3 after, e1 and e3 grow the box and e2 is stepped over on both
  // sides.
  while (a != before.boundary.end() || b != after.boundary.end()) {
    if (b == after.boundary.end() || (a != before.boundary.end() && *a < *b)) Grow(lo, hi, *a++);
    else if (a == before.boundary.end() || *b < *a) Grow(lo, hi, *b++);
    else ++a, ++b;
  }
  return true;
}

}  // namespace engine::physics_detail
