// The game scene's world: camera, light, backdrop, ground, hole and receiver.
#include "content/game/low_poly_meshes.hpp"
#include "content/game/opening_preview.hpp"
#include "content/game/stage_build.hpp"
#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/scene.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity_component.hpp"

namespace content::game {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;

namespace {

// Shows the hole's flat dark mouth once the collect ground is gone (the attack phase), where
// the arena's floor would hide the hole's inside.
class HoleMouth : public engine::Behaviour<HoleMouth> {
 public:
  SceneObject* mouth = nullptr;
  SceneObject* ground = nullptr;
  void Update() override {
    if (mouth && ground) mouth->SetActive(!ground->activeInHierarchy());
  }
  void OnCloned(const engine::CloneMap& map) override {
    map.Remap(mouth);
    map.Remap(ground);
  }
};

// The camera's place relative to the hole (the hole starts at the origin), kept while it follows.
const Vec3 kCameraOffset{0.0f, 12.0f, -9.5f};
const Vec3 kCameraTarget{0.0f, 0.0f, 4.5f};
// Where the attack camera mount starts: high behind the parked hole (0, 0, -2), the whole arena
// in view. From the phase change on, its BattleFraming (content/game/battle_framing) moves it to
// frame the fight.
const Vec3 kAttackCameraPosition{0.0f, 22.0f, -20.0f};
const Vec3 kAttackCameraTarget{0.0f, 0.0f, 7.5f};
const Vec3 kLightRotation{55.0f, 25.0f, 0.0f};
const Vec4 kSkyColor{0.50f, 0.74f, 0.95f, 1.0f};
const Vec4 kGroundColor{0.45f, 0.74f, 0.38f, 1.0f};
const Vec4 kBackdropColor{0.30f, 0.52f, 0.30f, 1.0f};
const Vec4 kHoleInside{0.03f, 0.03f, 0.05f, 1.0f};
const Vec4 kRimColor{0.16f, 0.15f, 0.20f, 1.0f};
const Vec4 kArrowColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kReceiverDepth = 4.0f;   // the receiver's trigger, this far below the ground
constexpr float kInsideDepth = 1.2f;     // the hole's dark inside, in hole diameters
constexpr float kBackdropDepth = 9.0f;   // the land around the ground, far below it
constexpr float kBackdropSize = 1200.0f;  // its width and depth, within the camera's far plane
}  // namespace

void AddMesh(SceneObject* object, std::shared_ptr<engine::Mesh> mesh, const Vec4& color) {
  object->AddBehaviour<engine::MeshFilter>(std::move(mesh));
  object->AddBehaviour<engine::MeshRenderer>(std::make_shared<engine::Material>("Lit", color));
}

void BuildWorld(StageBuild& b) {
  SceneObject* cam = b.scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition(kCameraOffset);
  cam->transform().LookAt(kCameraTarget);
  auto* camera = cam->AddBehaviour<engine::Camera>();
  camera->fieldOfView = 55.0f;
  camera->backgroundColor = kSkyColor;
  b.stat.mainCamera = camera;

  SceneObject* mount = b.scene.CreateObject("AttackCameraMount");
  mount->transform().SetPosition(kAttackCameraPosition);
  mount->transform().LookAt(kAttackCameraTarget);
  b.stat.attackPhaseCameraTransform = &mount->transform();

  SceneObject* light = b.scene.CreateObject("Light");
  light->transform().SetEulerAngles(kLightRotation);
  light->AddBehaviour<engine::Light>()->intensity = 0.65f;

  // Land far below the playing field, so the view does not end at the ground's edge; wide
  // enough that the camera, backed off for the biggest hole, still sees no horizon.
  SceneObject* backdrop = b.scene.CreateObject("Backdrop");
  backdrop->transform().SetPosition(Vec3(0.0f, b.data.ground.rect.height - kBackdropDepth, 10.0f));
  AddMesh(backdrop, MakeBox(Vec3(kBackdropSize, 0.2f, kBackdropSize)), kBackdropColor);
}

void BuildGround(StageBuild& b) {
  auto* ground2D = b.scene.CreateObject("Ground2D")->AddBehaviour<engine::PolygonCollider2D>();
  auto* hole2D = b.scene.CreateObject("Hole2D")->AddBehaviour<engine::PolygonCollider2D>();
  SceneObject* ground = b.scene.CreateObject("Ground");
  auto* collider = ground->AddBehaviour<engine::MeshCollider>();
  b.assets.authoredGround = collect::ApplyGroundLayout(collect::LayOutGround(b.data.ground.rect), *ground2D, *collider);
  // Drawn from the mesh it collides with: the hole system swaps both, so the opening is seen.
  auto* filter = ground->AddBehaviour<engine::MeshFilter>();
  filter->SetSharedMesh(b.assets.authoredGround.get());
  ground->AddBehaviour<engine::MeshRenderer>(std::make_shared<engine::Material>("Lit", kGroundColor));
  // A skirt under the ground's edge gives it thickness.
  const collect::GroundRect& r = b.data.ground.rect;
  const float w = r.maxX - r.minX, d = r.maxZ - r.minZ;
  const Vec3 c(0.5f * (r.minX + r.maxX), r.height, 0.5f * (r.minZ + r.maxZ));
  const struct { Vec3 at, size; } walls[] = {
      {c + Vec3(0.0f, -0.6f, -0.5f * d), Vec3(w, 1.2f, 0.05f)}, {c + Vec3(0.0f, -0.6f, 0.5f * d), Vec3(w, 1.2f, 0.05f)},
      {c + Vec3(-0.5f * w, -0.6f, 0.0f), Vec3(0.05f, 1.2f, d)}, {c + Vec3(0.5f * w, -0.6f, 0.0f), Vec3(0.05f, 1.2f, d)}};
  for (const auto& wall : walls) {
    SceneObject* o = ground->AddChild("Edge");
    o->transform().SetPosition(wall.at);
    // Level in the world: the ground object is turned +90 degrees about x (its mesh lies in its
    // x-y plane), which stood the skirt up as beams as tall as the ground is deep.
    o->transform().SetRotation(engine::QuatIdentity());
    AddMesh(o, MakeBox(wall.size), Vec4(0.50f, 0.36f, 0.22f, 1.0f));
  }
  b.stat.ground2DCollider = ground2D;
  b.stat.hole2DCollider = hole2D;
  b.stat.groundMeshCollider = collider;
  // The opening is drawn from the first frame; BuildHole gives the preview the hole to follow.
  auto* preview = ground->AddBehaviour<OpeningPreview>();
  preview->filter = filter;
  preview->collider = collider;
  preview->ground2D = ground2D;
  preview->authored = b.assets.authoredGround.get();
  preview->segments = b.data.ground.holeSegments;
}

void BuildHole(StageBuild& b) {
  // Modelled at a diameter of one unit: the hole's system scales it to twice its radius.
  SceneObject* hole = b.scene.CreateObject("Hole");
  hole->transform().SetPosition(Vec3(0.0f, b.data.ground.rect.height + 0.01f, 0.0f));
  auto* trigger = hole->AddBehaviour<engine::SphereCollider>();
  trigger->SetRadius(0.5f);
  trigger->SetTrigger(true);
  const int n = b.data.ground.holeSegments;
  AddMesh(hole->AddChild("Rim"), MakeRing(0.5f, 0.56f, n), kRimColor);
  SceneObject* inside = hole->AddChild("Inside");
  AddMesh(inside, MakeTubeWall(0.5f, kInsideDepth, n), kHoleInside);
  SceneObject* bottom = inside->AddChild("Bottom");
  bottom->transform().SetLocalPosition(Vec3(0.0f, -kInsideDepth, 0.0f));
  AddMesh(bottom, MakeDisc(0.5f, n), kHoleInside);
  SceneObject* mouth = hole->AddChild("Mouth");
  mouth->transform().SetLocalPosition(Vec3(0.0f, 0.005f, 0.0f));
  AddMesh(mouth, MakeDisc(0.5f, n), kHoleInside);
  mouth->SetActive(false);
  auto* showMouth = hole->AddBehaviour<HoleMouth>();
  showMouth->mouth = mouth;
  showMouth->ground = b.stat.groundMeshCollider ? b.stat.groundMeshCollider->sceneObject() : nullptr;
  // The arrow points along its own y; the hole's system lays it flat along the drag.
  SceneObject* arrow = hole->AddChild("Arrow");
  arrow->transform().SetLocalPosition(Vec3(0.0f, 0.03f, 0.0f));
  AddMesh(arrow->AddChild("Shaft"), MakeBox(Vec3(0.1f, 0.3f, 0.02f), Vec3(0.0f, 0.8f, 0.0f)), kArrowColor);
  AddMesh(arrow->AddChild("Head"), MakePrism(3, 0.16f, 0.0f, 0.95f, 1.2f), kArrowColor);
  arrow->SetActive(true);

  auto* entity = hole->AddBehaviour<Mallow::EntityComponent>();
  HoleComponent* h = entity->Add<HoleComponent>();
  h->segmentCount = n;
  h->arrowRoot = &arrow->transform();
  h->collider = trigger;
  b.stat.holePrefab = entity;
  b.hole = h;
  if (b.stat.groundMeshCollider)
    if (auto* preview = b.stat.groundMeshCollider->sceneObject()->GetBehaviour<OpeningPreview>())
      preview->hole = &hole->transform();

  SceneObject* receiver = b.scene.CreateObject("Receiver");
  const collect::GroundRect& g = b.data.ground.rect;
  receiver->transform().SetPosition(Vec3(0.5f * (g.minX + g.maxX), g.height - kReceiverDepth, 0.5f * (g.minZ + g.maxZ)));
  auto* box = receiver->AddBehaviour<engine::BoxCollider>();
  box->SetSize(Vec3(g.maxX - g.minX + 20.0f, 2.0f, g.maxZ - g.minZ + 20.0f));
  box->SetTrigger(true);
  auto* receiverEntity = receiver->AddBehaviour<Mallow::EntityComponent>();
  receiverEntity->Add<ReceiveItemComponent>();
  b.stat.receiveItemPrehab = receiverEntity;
}

}  // namespace content::game
