// Building the low-poly meshes, each face with its own vertices so that it shades flat.
#include "content/game/low_poly_meshes.hpp"

#include <cmath>

namespace content::game {

using engine::Mesh;
using engine::Vec3;

namespace {

// A triangle with its face normal; the winding does not matter to the renderer (both faces
// are drawn), but the normal is made to point along `outward` when given.
void AddTriangle(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 outward = Vec3(0.0f)) {
  // The cross product's length is twice the triangle's area, so triangles with no real area are
  // dropped here before the division. MakePrism relies on this when r1 is 0: the upper corners of
  // each side meet in one point, the second half of the quad and the top cap vanish, and a cone is
  // left.
  Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (len < 1e-9f) return;
  n /= len;
  // A zero `outward` skips this test and keeps the normal the winding gives. Swapping b and c
  // along with the flip keeps the winding in agreement with the stored normal.
  if (glm::dot(outward, outward) > 0.0f && glm::dot(n, outward) < 0.0f) {
    n = -n;
    std::swap(b, c);
  }
  // Taken before the vertices are pushed, so the indices point at this triangle's own three: the
  // third triangle of a mesh gets 6, 7 and 8.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Vec3& v : {a, b, c}) {
    m.vertices.push_back(v);
    m.normals.push_back(n);
  }
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2});
}
// The corners must run around the edge in order, since the split is along a-c. Each half works out
// its own normal, so a quad that is not planar shows a crease.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  AddTriangle(m, a, b, c, outward);
  AddTriangle(m, a, c, d, outward);
}
Vec3 Around(float angle, float radius, float y) { return Vec3(radius * std::cos(angle), y, radius * std::sin(angle)); }
// `i` may equal `n`: the last segment then ends at a full turn, meeting the first one up to
// rounding.
float Angle(int i, int n) { return 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(n); }

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  m->RecalculateBounds();
  return m;
}

}  // namespace

std::shared_ptr<Mesh> MakeBox(const Vec3& size, const Vec3& center) {
  auto m = std::make_shared<Mesh>();
  const Vec3 e = size * 0.5f;
  // Turns corner signs into a point: with a size of (2, 4, 6), p(1, -1, 1) is the centre plus (1,
  // -2, 3).
  auto p = [&](float x, float y, float z) { return center + Vec3(x * e.x, y * e.y, z * e.z); };
  AddQuad(*m, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), Vec3(1, 0, 0));
  AddQuad(*m, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), Vec3(-1, 0, 0));
  AddQuad(*m, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), Vec3(0, 1, 0));
  AddQuad(*m, p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), Vec3(0, -1, 0));
  AddQuad(*m, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), Vec3(0, 0, 1));
  AddQuad(*m, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), Vec3(0, 0, -1));
  return Finish(m, "Box");
}

std::shared_ptr<Mesh> MakePrism(int sides, float r0, float r1, float y0, float y1) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < sides; ++i) {
    const float a = Angle(i, sides), b = Angle(i + 1, sides), mid = 0.5f * (a + b);
    // Level even when the sides taper, because only the side it points to matters; the slope of
    // the normal comes from the corners.
    const Vec3 out(std::cos(mid), 0.0f, std::sin(mid));
    AddQuad(*m, Around(a, r0, y0), Around(b, r0, y0), Around(b, r1, y1), Around(a, r1, y1), out);
    AddTriangle(*m, Vec3(0, y1, 0), Around(a, r1, y1), Around(b, r1, y1), Vec3(0, 1, 0));
    AddTriangle(*m, Vec3(0, y0, 0), Around(b, r0, y0), Around(a, r0, y0), Vec3(0, -1, 0));
  }
  return Finish(m, "Prism");
}

std::shared_ptr<Mesh> MakeGem(float radius, int sides, int rings) {
  auto m = std::make_shared<Mesh>();
  auto p = [&](int ring, int side) {
    // Ring 0 is the pole at +y and ring `rings` the one at -y; five rings step by 36 degrees.
    const float polar = engine::kPi * static_cast<float>(ring) / static_cast<float>(rings);
    return Around(Angle(side, sides), radius * std::sin(polar), radius * std::cos(polar));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const Vec3 a = p(r, s), b = p(r, s + 1), c = p(r + 1, s + 1), d = p(r + 1, s);
      const Vec3 out = (a + b + c + d) * 0.25f;
      // At the poles two corners of the quad coincide, so one triangle is enough. The sine of a
      // rounded pi need not be exactly 0, so the other half could survive as a sliver if left to
      // AddTriangle's area check. The default 8 sides and 5 rings give 8 + 48 + 8 = 64 triangles.
      if (r == 0)
        AddTriangle(*m, a, c, d, out);
      else if (r == rings - 1)
        AddTriangle(*m, a, b, c, out);
      else
        AddQuad(*m, a, b, c, d, out);
    }
  return Finish(m, "Gem");
}

std::shared_ptr<Mesh> MakeDisc(float radius, int segments) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < segments; ++i)
    AddTriangle(*m, Vec3(0.0f), Around(Angle(i, segments), radius, 0.0f), Around(Angle(i + 1, segments), radius, 0.0f),
                Vec3(0, 1, 0));
  return Finish(m, "Disc");
}

std::shared_ptr<Mesh> MakeRing(float inner, float outer, int segments) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < segments; ++i) {
    const float a = Angle(i, segments), b = Angle(i + 1, segments);
    AddQuad(*m, Around(a, inner, 0.0f), Around(a, outer, 0.0f), Around(b, outer, 0.0f), Around(b, inner, 0.0f),
            Vec3(0, 1, 0));
  }
  return Finish(m, "Ring");
}

std::shared_ptr<Mesh> MakeTubeWall(float radius, float depth, int segments) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < segments; ++i) {
    const float a = Angle(i, segments), b = Angle(i + 1, segments), mid = 0.5f * (a + b);
    // Points from the wall to the axis, which makes AddTriangle turn the normals inwards.
    const Vec3 in(-std::cos(mid), 0.0f, -std::sin(mid));
    AddQuad(*m, Around(a, radius, 0.0f), Around(b, radius, 0.0f), Around(b, radius, -depth), Around(a, radius, -depth), in);
  }
  return Finish(m, "TubeWall");
}

}  // namespace content::game
