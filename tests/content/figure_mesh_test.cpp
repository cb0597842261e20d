// The figures' body meshes are drawn with back faces culled: each must be closed (every edge
// shared by exactly two triangles, running opposite ways) and wound so that the cross product
// of a triangle's edges points out (a positive enclosed volume).
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>

#include "content/game/figure_model.hpp"

namespace {

using engine::Vec3;

// Vertices are per face; edges are matched by position, to 10 um (a ring's seam, at angle 2 pi
// against 0, differs in the last bits).
struct Key {
  Vec3 a, b;
  bool operator<(const Key& o) const {
    auto t = [](const Vec3& v) {
      const glm::ivec3 q(glm::round(v * 1e5f));
      return std::make_tuple(q.x, q.y, q.z);
    };
    return std::make_pair(t(a), t(b)) < std::make_pair(t(o.a), t(o.b));
  }
};

TEST(FigureMeshTest, CulledBodyPartsAreClosedAndWoundOutward) {
  const content::game::FigureKit kit = content::game::MakeFigureKit();
  for (const auto& [name, mesh] : {std::pair{"torso", kit.torso}, std::pair{"head", kit.head},
                                   std::pair{"limb", kit.limb}, std::pair{"helmet", kit.helmet}}) {
    SCOPED_TRACE(name);
    std::map<Key, int> edges;  // directed edge -> uses
    float volume = 0.0f;
    const auto& v = mesh->vertices;
    const auto& t = mesh->triangles;
    ASSERT_EQ(t.size() % 3, 0u);
    for (std::size_t i = 0; i < t.size(); i += 3) {
      const Vec3 p[3] = {v[t[i]], v[t[i + 1]], v[t[i + 2]]};
      for (int e = 0; e < 3; ++e) ++edges[Key{p[e], p[(e + 1) % 3]}];
      volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0f;
    }
    for (const auto& [edge, uses] : edges) {
      EXPECT_EQ(uses, 1) << "an edge used twice the same way";
      const auto back = edges.find(Key{edge.b, edge.a});
      EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open or doubled edge";
    }
    EXPECT_GT(volume, 0.0f);
  }
  for (const auto* m : {kit.player[0].get(), kit.enemy[2].get(), kit.skin.get(), kit.metal.get()})
    EXPECT_TRUE(m->cullBackFaces);
}

}  // namespace
