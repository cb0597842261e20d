// The game scene's world: camera, light, ground, hole and receiver.
#include <vector>

#include "content/build_context.hpp"
#include "content/primitive_meshes.hpp"
#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity_component.hpp"

namespace content {

using engine::SceneObject;
using engine::Vec3;

namespace {
// The camera's place relative to the hole, kept while it follows the hole.
const Vec3 kCameraOffset{0.0f, 13.0f, -10.0f};
const Vec3 kAttackCameraPosition{0.0f, 15.0f, -15.0f};
// Seen from the mount, this point is 31 units ahead and 15 below, a downward view of about 26
// degrees.
const Vec3 kAttackCameraTarget{0.0f, 0.0f, 16.0f};
const Vec3 kLightRotation{50.0f, 30.0f, 0.0f};
// Goes to the HoleComponent only. The drawn mouth uses MakeDisc's own default, so changing this
// number does not change the disc.
constexpr int kHoleSegments = 32;
// The receiver: a wide trigger this far below the ground.
constexpr float kReceiverDepth = 4.0f;
}  // namespace

// Gives an object its mesh and a material of its own, so recolouring one object leaves the others
// alone.
void AddMesh(BuildContext& c, SceneObject* object, std::shared_ptr<engine::Mesh> mesh, const engine::Vec4& color) {
  // The list takes its copy of the pointer before the next line moves it away. In the opposite
  // order it would store an empty pointer.
  c.assets.meshes.push_back(mesh);
  object->AddBehaviour<engine::MeshFilter>(std::move(mesh));
  object->AddBehaviour<engine::MeshRenderer>(std::make_shared<engine::Material>("Lit", color));
}

void BuildWorld(BuildContext& c) {
  SceneObject* cam = c.scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  // The hole is built at x and z zero, so the offset from it can serve as the position. The
  // position is set before LookAt because the aim depends on it.
  cam->transform().SetPosition(kCameraOffset);
  cam->transform().LookAt(Vec3(0.0f));
  auto* camera = cam->AddBehaviour<engine::Camera>();
  camera->fieldOfView = 50.0f;
  c.stat.mainCamera = camera;

  // The mount has no camera of its own; only its transform is handed on, as a pose for the attack
  // phase.
  SceneObject* mount = c.scene.CreateObject("AttackCameraMount");
  mount->transform().SetPosition(kAttackCameraPosition);
  mount->transform().LookAt(kAttackCameraTarget);
  c.stat.attackPhaseCameraTransform = &mount->transform();

  SceneObject* light = c.scene.CreateObject("Light");
  light->transform().SetEulerAngles(kLightRotation);
  light->AddBehaviour<engine::Light>();
}

// Sets up the flat shapes and the solid ground together, and passes all three colliders on through
// the stage data. The hole's 2D collider gets no shape here.
void BuildGround(BuildContext& c) {
  auto* ground2D = c.scene.CreateObject("Ground2D")->AddBehaviour<engine::PolygonCollider2D>();
  auto* hole2D = c.scene.CreateObject("Hole2D")->AddBehaviour<engine::PolygonCollider2D>();
  SceneObject* groundObject = c.scene.CreateObject("Ground");
  auto* groundMesh = groundObject->AddBehaviour<engine::MeshCollider>();
  // The assets own the returned mesh, while the filter below gets a bare pointer to it. The mesh
  // must therefore exist first and be kept for as long as it is drawn.
  c.assets.authoredGround =
      collect::ApplyGroundLayout(collect::LayOutGround(c.content.stage.ground), *ground2D, *groundMesh);
  // The ground is drawn from the mesh it collides with, so the opening shows where it is.
  groundObject->AddBehaviour<engine::MeshFilter>()->SetSharedMesh(c.assets.authoredGround.get());
  groundObject->AddBehaviour<engine::MeshRenderer>(std::make_shared<engine::Material>("Lit", kGroundColor));
  c.stat.ground2DCollider = ground2D;
  c.stat.hole2DCollider = hole2D;
  c.stat.groundMeshCollider = groundMesh;
}

// Both objects are built straight into the scene, so the entities stored in the stage data are the
// live ones and not templates waiting to be copied.
void BuildHoleAndReceiver(BuildContext& c) {
  // A unit-diameter hole, scaled to its size by the hole's system.
  SceneObject* hole = c.scene.CreateObject("Hole");
  hole->transform().SetPosition(Vec3(0.0f, 0.01f, 0.0f));
  auto* trigger = hole->AddBehaviour<engine::SphereCollider>();
  // Matches the radius of the mouth disc, so one scale fits both: a scale of 3 makes trigger and
  // mouth 3 units wide.
  trigger->SetRadius(0.5f);
  trigger->SetTrigger(true);
  SceneObject* mouth = hole->AddChild("Mouth");
  AddMesh(c, mouth, MakeDisc(0.5f), engine::Vec4(0.05f, 0.05f, 0.07f, 1.0f));
  SceneObject* arrow = hole->AddChild("Arrow");
  // Lifts the arrow off the mouth. The shaft is 0.02 thick, so it spans 0.01 to 0.03 above the
  // disc and does not share its plane.
  arrow->transform().SetLocalPosition(Vec3(0.0f, 0.02f, 0.0f));
  AddMesh(c, arrow->AddChild("Shaft"), MakeBox(Vec3(0.08f, 0.02f, 0.5f)), engine::Vec4(1.0f));
  auto* entity = hole->AddBehaviour<Mallow::EntityComponent>();
  HoleComponent* h = entity->Add<HoleComponent>();
  h->segmentCount = kHoleSegments;
  h->arrowRoot = &arrow->transform();
  h->collider = trigger;
  c.stat.holePrefab = entity;
  c.hole = h;

  SceneObject* receiver = c.scene.CreateObject("Receiver");
  const collect::GroundRect& g = c.content.stage.ground;
  receiver->transform().SetPosition(Vec3(0.5f * (g.minX + g.maxX), g.height - kReceiverDepth, 0.5f * (g.minZ + g.maxZ)));
  auto* box = receiver->AddBehaviour<engine::BoxCollider>();
  // Reaches 10 units past the ground on every side, to catch items that drift as they fall. Ground
  // from x -10 to 30 gives a centre of 10 and a width of 60. With a height of 2, the box spans 3
  // to 5 units below the ground.
  box->SetSize(Vec3(g.maxX - g.minX + 20.0f, 2.0f, g.maxZ - g.minZ + 20.0f));
  box->SetTrigger(true);
  auto* receiverEntity = receiver->AddBehaviour<Mallow::EntityComponent>();
  receiverEntity->Add<ReceiveItemComponent>();
  c.stat.receiveItemPrehab = receiverEntity;
}

}  // namespace content
