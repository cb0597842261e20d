// The hole's opening drawn before the ground's collider has one. The collect rules cut the
// collision opening only when the hole is first steered or grows; until then this draws the
// ground with the opening under the hole (following its place and size, a size bought in the
// upgrade panel included), so the hole is black and deep from the first frame. Once the hole's
// system has given the ground a mesh of its own, the preview steps aside for good.
#pragma once

#include <memory>
#include <vector>

#include "engine/geometry2d/glu_triangulator.hpp"
#include "engine/geometry2d/shape_mesh.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class MeshCollider;
class MeshFilter;
class PolygonCollider2D;
class Transform;
}  // namespace engine

namespace content::game {

class OpeningPreview : public engine::Behaviour<OpeningPreview> {
 public:
  OpeningPreview() = default;
  OpeningPreview(const OpeningPreview& other);

  engine::MeshFilter* filter = nullptr;              // draws the ground
  const engine::MeshCollider* collider = nullptr;    // the ground's collision mesh
  const engine::PolygonCollider2D* ground2D = nullptr;  // the outline (path 0)
  const engine::Transform* hole = nullptr;           // modelled at a diameter of one unit
  const engine::Mesh* authored = nullptr;            // the ground's mesh before any opening
  int segments = 32;

  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

  // Whether the drawn ground is this preview's (for tests).
  bool showing() const;

 private:
  bool Rebuild(engine::Vec2 centre, float radius);

  bool done_ = false;
  bool built_ = false;
  engine::Vec3 last_{0.0f};  // hole x, z and diameter of the mesh built last
  std::unique_ptr<engine::Mesh> mesh_;
  std::unique_ptr<engine::GluTriangulator> triangulator_;
  std::vector<engine::Path2D> paths_;
  engine::Triangulation triangles_;
};

}  // namespace content::game
