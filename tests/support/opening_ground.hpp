// The game's ground with an opening, as the physics tests and benchmarks build it: a 2D shape
// authored at 1/200 of world units under a transform of scale 200 (path 0 a 24 x 18 rectangle,
// path 1 the hole) and a mesh collider laid onto the x-z plane that takes the shape's mesh; and
// the figures that stand on it. Needs engine_physics and engine_geometry2d.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene.hpp"

namespace sinkhole::test {

inline constexpr float kGroundScaleDivisor = 200.0f;  // the 2D ground is authored in world units / 200

struct OpeningGround {
  engine::PolygonCollider2D* ground2D = nullptr;
  engine::MeshCollider* groundMesh = nullptr;
  std::unique_ptr<engine::Mesh> generated;

  // Adds the objects "Ground2D" and "GroundMesh" to `scene`, the ground 2 * halfSize wide and
  // deep around the origin; there is no opening until CutHole.
  explicit OpeningGround(engine::Scene& scene, engine::Vec2 halfSize = {12.0f, 9.0f}) {
    engine::SceneObject* flat = scene.CreateObject("Ground2D");
    flat->transform().SetLocalScale(engine::Vec3(kGroundScaleDivisor));
    ground2D = flat->AddBehaviour<engine::PolygonCollider2D>();
    ground2D->SetPathCount(2);
    const float hx = halfSize.x / kGroundScaleDivisor, hz = halfSize.y / kGroundScaleDivisor;
    ground2D->SetPath(0, std::vector<engine::Vec2>{{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}});
    engine::SceneObject* solid = scene.CreateObject("GroundMesh");
    solid->transform().SetEulerAngles(engine::Vec3(90, 0, 0));  // the mesh's x-y plane onto x-z
    groundMesh = solid->AddBehaviour<engine::MeshCollider>();
  }

  // What the hole's rebuild does each frame: writes the hole (a 32-gon, clockwise from the
  // bottom) at a world x-z position and swaps the ground's collision mesh for a new one,
  // destroying the previous mesh. `generated` is null if the shape gave no mesh.
  void CutHole(engine::Vec2 centre, float radius) {
    std::vector<engine::Vec2> path(32);
    for (int i = 0; i < 32; ++i) {
      const float a = (float(i) * -360.0f) / 32.0f - 90.0f;
      const engine::Vec2 p(std::cos(a * 0.017453292f), std::sin(a * 0.017453292f));
      path[static_cast<std::size_t>(i)] = (radius * p + centre) / kGroundScaleDivisor;
    }
    ground2D->SetPath(1, path);
    generated.reset();
    generated = ground2D->CreateMesh(true, true);
    groundMesh->SetSharedMesh(generated.get());
  }
};

// A figure as the game stands it on the ground: a rigidbody that only turns about y and a
// capsule 1 high and 0.2 in radius with its foot at `position`.
inline engine::SceneObject* AddStandingFigure(engine::Scene& scene, engine::Vec3 position) {
  engine::SceneObject* f = scene.CreateObject("Figure");
  f->transform().SetPosition(position);
  f->AddBehaviour<engine::Rigidbody>()->SetFreezeRotation(true, false, true);
  auto* capsule = f->AddBehaviour<engine::CapsuleCollider>();
  capsule->SetRadius(0.2f);
  capsule->SetHeight(1.0f);
  capsule->SetCenter(engine::Vec3(0, 0.5f, 0));
  return f;
}

}  // namespace sinkhole::test
