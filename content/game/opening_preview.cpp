// Draws the ground with the hole's opening until the hole's system cuts the real one.
#include "content/game/opening_preview.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/transform.hpp"
#include "game/collect/hole_outline.hpp"

namespace content::game {

// A copy starts without a mesh of its own.
OpeningPreview::OpeningPreview(const OpeningPreview& other)
    : engine::Behaviour<OpeningPreview>(other),
      filter(other.filter),
      collider(other.collider),
      ground2D(other.ground2D),
      hole(other.hole),
      authored(other.authored),
      segments(other.segments) {}

void OpeningPreview::OnCloned(const engine::CloneMap& map) {
  map.Remap(filter);
  map.Remap(collider);
  map.Remap(ground2D);
  map.Remap(hole);
}

bool OpeningPreview::showing() const { return !done_ && built_ && filter && filter->mesh() == mesh_.get(); }

void OpeningPreview::Update() {
  if (done_ || !filter || !collider || !ground2D || !hole) return;
  // The hole's system has cut the collision opening and draws its mesh from now on.
  if (collider->sharedMesh() != authored || (filter->mesh() != authored && filter->mesh() != mesh_.get())) {
    done_ = true;
    return;
  }
  const engine::Vec3 p = hole->position();
  const engine::Vec3 now(p.x, p.z, hole->localScale().x);
  if (built_ && now == last_) return;
  if (!Rebuild(engine::Vec2(p.x, p.z), 0.5f * now.z)) return;
  last_ = now;
  built_ = true;
  filter->SetSharedMesh(mesh_.get());
}

bool OpeningPreview::Rebuild(engine::Vec2 centre, float radius) {
  if (!triangulator_) triangulator_ = std::make_unique<engine::GluTriangulator>();
  if (!mesh_) mesh_ = std::make_unique<engine::Mesh>();
  // The outline in world units (the flat model's own transform applied), the hole around it.
  ground2D->ShapePaths(true, true, paths_);
  paths_.resize(2);
  collect::HolePath(collect::UnitHoleOutline(segments), centre, radius, 1.0f, paths_[1]);
  std::string error;
  if (!engine::TriangulateShape(paths_, *triangulator_, triangles_, error)) {
    engine::log::Error("ground: cannot draw the hole's opening: " + error);
    return false;
  }
  engine::FillShapeMesh(triangles_, *mesh_);
  return true;
}

}  // namespace content::game
