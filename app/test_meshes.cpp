// The test scene's plane, box and capsule meshes.
#include "app/test_meshes.hpp"

#include <cmath>

#include "content/game/low_poly_meshes.hpp"

namespace sinkhole_app {

using engine::Mesh;
using engine::Vec2;
using engine::Vec3;

namespace {

// Adds a quad with corners in counter-clockwise order seen from the side `normal` points to.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Vec3& v : {a, b, c, d}) {
    m.vertices.push_back(v);
    m.normals.push_back(normal);
  }
  m.uv.insert(m.uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

std::shared_ptr<Mesh> MakePlane(float size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  const float h = size * 0.5f;
  AddQuad(*m, Vec3(-h, 0, -h), Vec3(-h, 0, h), Vec3(h, 0, h), Vec3(h, 0, -h), Vec3(0, 1, 0));
  m->RecalculateBounds();
  return m;
}

// The game's own flat-shaded box, so the test scene lights edges the way the stages do.
std::shared_ptr<Mesh> MakeBox(const Vec3& size) { return content::game::MakeBox(size); }

std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  const float half = std::max(height * 0.5f - radius, 0.0f);
  // Latitude rows from the top pole to the bottom one; the equator is doubled so the
  // cylinder between the two half spheres gets its own straight band.
  struct Row {
    float y, r, ny, nr;
  };
  std::vector<Row> rows;
  for (int i = 0; i <= rings; ++i) {
    const float a = (engine::kPi * 0.5f) * (1.0f - static_cast<float>(i) / static_cast<float>(rings));  // 90 deg -> 0
    rows.push_back({half + radius * std::sin(a), radius * std::cos(a), std::sin(a), std::cos(a)});
  }
  for (int i = 0; i <= rings; ++i) {
    const float a = -(engine::kPi * 0.5f) * static_cast<float>(i) / static_cast<float>(rings);  // 0 -> -90 deg
    rows.push_back({-half + radius * std::sin(a), radius * std::cos(a), std::sin(a), std::cos(a)});
  }
  const int cols = segments + 1;
  for (const Row& row : rows) {
    for (int s = 0; s < cols; ++s) {
      const float t = 2.0f * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(t), sn = std::sin(t);
      m->vertices.emplace_back(row.r * c, row.y, row.r * sn);
      m->normals.emplace_back(row.nr * c, row.ny, row.nr * sn);
      m->uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments), 0.5f + row.y / std::max(height, 1e-6f));
    }
  }
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      const auto a = static_cast<std::uint32_t>(r * cols + s);
      const auto b = static_cast<std::uint32_t>((r + 1) * cols + s);
      // Outward facing, counter-clockwise seen from outside.
      m->triangles.insert(m->triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace sinkhole_app
