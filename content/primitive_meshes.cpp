// The box and the disc.
#include "content/primitive_meshes.hpp"

#include <cmath>

namespace content {

using engine::Mesh;
using engine::Vec3;

namespace {
// Each face gets four vertices of its own, so neighbouring faces keep separate normals and the
// edges stay sharp. Corners must go round the face in order; with four vertices already present
// the triangles are 4, 5, 6 and 4, 6, 7.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Vec3& v : {a, b, c, d}) {
    m.vertices.push_back(v);
    m.normals.push_back(normal);
  }
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

std::shared_ptr<Mesh> MakeBox(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  const Vec3 e = size * 0.5f;
  // Turns signs into corners: for a size of (2, 4, 6), p(1, -1, 1) is (1, -2, 3).
  auto p = [&](float x, float y, float z) { return Vec3(x * e.x, y * e.y, z * e.z); };
  // The corner order makes (b - a) x (c - a) point along the given normal, here +x. The other
  // faces keep this rule, so reordering corners would turn a face inside out.
  AddQuad(*m, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), Vec3(1, 0, 0));
  AddQuad(*m, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), Vec3(-1, 0, 0));
  AddQuad(*m, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), Vec3(0, 1, 0));
  AddQuad(*m, p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), Vec3(0, -1, 0));
  AddQuad(*m, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), Vec3(0, 0, 1));
  AddQuad(*m, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), Vec3(0, 0, -1));
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> MakeDisc(float radius, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Disc";
  m->vertices.push_back(Vec3(0.0f));
  m->normals.push_back(Vec3(0, 1, 0));
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    m->vertices.push_back(Vec3(radius * std::cos(a), 0.0f, radius * std::sin(a)));
    m->normals.push_back(Vec3(0, 1, 0));
  }
  // Counter-clockwise seen from above.
  for (int i = 0; i < segments; ++i) {
    const auto a = static_cast<std::uint32_t>(1 + i);
    // The modulo closes the circle: with 4 segments the last triangle joins vertex 4 to vertex 1.
    const auto b = static_cast<std::uint32_t>(1 + (i + 1) % segments);
    m->triangles.insert(m->triangles.end(), {0u, b, a});
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace content
