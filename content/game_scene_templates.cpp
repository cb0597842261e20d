// The game scene's templates: the levels with their figures, the fighting figures, the release
// flights and the two UI effects.
#include <string>

#include "content/build_context.hpp"
#include "content/primitive_meshes.hpp"
#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/battle/collision_handler.hpp"
#include "game/battle/effect_components.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/trigger_handler.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/level.hpp"
#include "game/services/life_time_component.hpp"

namespace content {

using engine::SceneObject;
using engine::Vec3;
using Mallow::CharacterType;

namespace {

// BuildTemplates makes one player fighter, one enemy fighter and one flight for each kind listed
// here, and the template lists come out in this order. A kind left out would have no template in
// any of the three lists.
constexpr CharacterType kKinds[] = {CharacterType::Mini, CharacterType::Medium, CharacterType::Big};
constexpr float kPointEffectLifetime = 0.8f;
constexpr float kSizeUpEffectLifetime = 1.0f;
// Points a flight gives up when it lands.
constexpr int kFlightPoint = 1;

// Joins an object's role and its kind into one object name. BuildLevel adds the figure's index
// after it, so two figures of the same kind in a level still have different names.
std::string Name(std::string_view prefix, CharacterType t) { return std::string(prefix) + std::string(Mallow::ToString(t)); }

// The clips every figure's controller plays: "Idle", "Run" and "Victory" (a little hop).
struct Clips {
  std::shared_ptr<engine::AnimationClip> idle, run, victory;
};
// The keys address the child named "Body", which AddFigureBody creates, so the two names must
// change together. Each clip that moves ends on the pose it began with, so playing it again starts
// without a jump.
Clips MakeClips() {
  Clips k;
  k.idle = std::make_shared<engine::AnimationClip>("Idle", 1.0f, true);
  k.idle->AddPositionKey("Body", 0.0f, Vec3(0.0f));
  k.run = std::make_shared<engine::AnimationClip>("Run", 0.4f, true);
  k.run->AddPositionKey("Body", 0.0f, Vec3(0.0f));
  // The top of the step comes halfway: 0.08 up at 0.2 s, and back at zero when the 0.4 s are over.
  k.run->AddPositionKey("Body", 0.2f, Vec3(0.0f, 0.08f, 0.0f));
  k.run->AddPositionKey("Body", 0.4f, Vec3(0.0f));
  k.victory = std::make_shared<engine::AnimationClip>("Victory", 0.6f, true);
  k.victory->AddPositionKey("Body", 0.0f, Vec3(0.0f));
  k.victory->AddPositionKey("Body", 0.3f, Vec3(0.0f, 0.4f, 0.0f));
  k.victory->AddPositionKey("Body", 0.6f, Vec3(0.0f));
  return k;
}

// A figure's visual: a root with the controller and a body box of the kind's size.
engine::AnimationController* AddFigureBody(BuildContext& c, SceneObject* figure, const Clips& clips, float size,
                                           const engine::Vec4& color, const std::string& firstState) {
  SceneObject* root = figure->AddChild("Root");
  auto* animator = root->AddBehaviour<engine::AnimationController>();
  // Adds the starting state ahead of the others: "Run" gives Run, Idle, Victory, and "Idle" gives
  // Idle, Run, Victory. firstState must be one of these two, because any other name would be
  // paired with the idle clip.
  animator->AddState(firstState, firstState == "Run" ? clips.run : clips.idle);
  animator->AddState(firstState == "Run" ? "Idle" : "Run", firstState == "Run" ? clips.idle : clips.run);
  animator->AddState("Victory", clips.victory);
  SceneObject* body = root->AddChild("Body");
  AddMesh(c, body, MakeBox(Vec3(size)), color);
  // The box mesh is centred on its own origin, so it is raised by half its edge to stand on the
  // figure's feet: a size of 2 puts the centre at 1 and the underside at 0.
  body->transform().SetLocalPosition(Vec3(0.0f, 0.5f * size, 0.0f));
  return animator;
}

// Builds a level outside the scene, as a root with a Level and one child per figure. The
// components are wired to each other by plain pointers within this object tree, so the tree has to
// stay together.
void BuildLevel(BuildContext& c, const LevelData& data, int index, const Clips& clips) {
  auto object = std::make_unique<SceneObject>("Level" + std::to_string(index));
  auto* level = object->AddBehaviour<Level>();
  level->enemyTypes = data.enemyTypes;
  for (std::size_t i = 0; i < data.figures.size(); ++i) {
    const LevelData::Figure& f = data.figures[i];
    const FigureKind& kind = c.content.figures.of(f.kind);
    SceneObject* figure = object->AddChild(Name("Figure", f.kind) + std::to_string(i));
    // The position is local to the level's root, so the ground height is right only while that
    // root stands unturned at height zero. The extra 0.01 starts the figure just clear of the
    // ground instead of touching it.
    figure->transform().SetLocalPosition(Vec3(f.x, c.content.stage.ground.height + 0.01f, f.z));
    auto* body = figure->AddBehaviour<engine::Rigidbody>();
    // With all three axes frozen, contacts can push the figure but cannot tip it over.
    body->SetFreezeRotation(true, true, true);
    auto* box = figure->AddBehaviour<engine::BoxCollider>();
    box->SetSize(Vec3(kind.size));
    // Raised in the same way as the visible box, so collider and drawing cover the same space
    // above the figure's origin.
    box->SetCenter(Vec3(0.0f, 0.5f * kind.size, 0.0f));
    auto* handler = figure->AddBehaviour<TriggerHandler>();
    engine::AnimationController* animator = AddFigureBody(c, figure, clips, kind.size, kFigureColor, "Idle");
    auto* entity = figure->AddBehaviour<Mallow::EntityComponent>();
    auto* item = entity->Add<FallItemComponent>();
    item->point = kind.point;
    item->characterType = f.kind;
    item->rb = body;
    item->triggerHandler = handler;
    auto* movement = entity->Add<FallItemMovementComponent>();
    movement->animator = animator;
    // This is the whole figure, rigidbody and collider included, whereas BuildFighter passes the
    // visual child under its object.
    movement->rootTransform = &figure->transform();
    level->levelEntities.push_back(entity);
  }
  // The assets take over the object here, and the stage data gets only a pointer to its Level. The
  // assets must therefore outlive whatever uses the list.
  c.stat.levels.push_back(static_cast<Level*>(c.assets.Keep(std::move(object))->GetBehaviour<Level>()));
}

// Makes a fighter for either side. The sides differ in name and colour only, since size, damage,
// health and speed come from the same figure kind.
const Mallow::EntityComponent* BuildFighter(BuildContext& c, CharacterType type, bool isPlayer, const Clips& clips) {
  const FigureKind& kind = c.content.figures.of(type);
  auto object = std::make_unique<SceneObject>(Name(isPlayer ? "Player" : "Enemy", type));
  auto* body = object->AddBehaviour<engine::Rigidbody>();
  body->SetFreezeRotation(true, true, true);
  auto* capsule = object->AddBehaviour<engine::CapsuleCollider>();
  capsule->SetRadius(0.5f * kind.size);
  capsule->SetHeight(kind.size * 1.5f);
  // The centre is at half the capsule's height, which keeps its lower end at the feet. For a size
  // of 2 the radius is 1, the height 3 and the centre 1.5, so the capsule is half as tall again as
  // the visible box.
  capsule->SetCenter(Vec3(0.0f, 0.75f * kind.size, 0.0f));
  auto* handler = object->AddBehaviour<CollisionHandler>();
  engine::AnimationController* animator =
      AddFigureBody(c, object.get(), clips, kind.size, isPlayer ? kPlayerColor : kEnemyColor, "Run");
  auto* entity = object->AddBehaviour<Mallow::EntityComponent>();
  auto* character = entity->Add<CharacterComponent>();
  character->characterType = type;
  character->damage = kind.damage;
  character->maxHP = kind.hp;
  character->collisionHandler = handler;
  auto* movement = entity->Add<CharacterMovementComponent>();
  // The movement gets the "Root" child as its transform and the outer object's rigidbody
  // separately, so the visual can be turned without turning the body.
  movement->rootTransform = &animator->transform();
  movement->animator = animator;
  movement->rb = body;
  movement->movementSpeed = kind.speed;
  // Moving the unique_ptr hands over ownership but leaves the object where it is, so the entity
  // pointer returned below stays valid.
  c.assets.Keep(std::move(object));
  return entity;
}

// A flight is only a drawn box with an entity: it has no rigidbody and no collider, so physics
// does not act on it.
const Mallow::EntityComponent* BuildFlight(BuildContext& c, CharacterType type) {
  const FigureKind& kind = c.content.figures.of(type);
  auto object = std::make_unique<SceneObject>(Name("Flight", type));
  AddMesh(c, object.get(), MakeBox(Vec3(1.0f)), kPlayerColor);
  auto* entity = object->AddBehaviour<Mallow::EntityComponent>();
  auto* flight = entity->Add<SpawnEffectComponent>();
  flight->point = kFlightPoint;
  flight->characterType = type;
  // The mesh has an edge of one, so these sizes work directly as scales. A kind of size 2 goes
  // from 0.6 to 2, the edge of the fighter's body box.
  flight->startSize = Vec3(0.3f * kind.size);
  flight->endSize = Vec3(kind.size);
  c.assets.Keep(std::move(object));
  return entity;
}

// A label effect on the canvas that removes itself after `lifetime` seconds.
Mallow::EntityComponent* BuildLabelEffect(BuildContext& c, const char* name, const char* text, float lifetime,
                                          engine::Text** label) {
  // Writes the text component through `label` without a null check, so callers must pass a real
  // address even if they do not need the label. The caller adds the effect's own component to the
  // returned entity afterwards.
  auto object = std::make_unique<SceneObject>(name);
  auto* rect = object->AddBehaviour<engine::RectTransform>();
  rect->SetSizeDelta({360, 120});
  auto* t = object->AddBehaviour<engine::Text>(text, 64);
  t->bold = true;
  *label = t;
  auto* entity = object->AddBehaviour<Mallow::EntityComponent>();
  entity->Add<Mallow::LifeTimeComponent>()->lifetime = lifetime;
  c.assets.Keep(std::move(object));
  return entity;
}

}  // namespace

// One set of clips serves the figures of all levels. Levels are appended in content order, so the
// number in a level's name is its index there; a second call would append them all again.
void BuildLevels(BuildContext& c) {
  const Clips clips = MakeClips();
  for (std::size_t i = 0; i < c.content.levels.size(); ++i) BuildLevel(c, c.content.levels[i], static_cast<int>(i), clips);
}

void BuildTemplates(BuildContext& c) {
  const Clips clips = MakeClips();
  for (CharacterType t : kKinds) {
    // Each template is stored together with its kind, so a reader can match on the kind instead of
    // relying on list positions.
    c.stat.playerCharacterPrefabs.push_back({BuildFighter(c, t, true, clips), t});
    c.stat.enemyCharacterPrefabs.push_back({BuildFighter(c, t, false, clips), t});
    c.stat.spawnEffectPrefabs.push_back({BuildFlight(c, t), t});
  }
  // Both label effects write to this variable. The point effect must take its label before the
  // second BuildLabelEffect call overwrites it.
  engine::Text* label = nullptr;
  Mallow::EntityComponent* point = BuildLabelEffect(c, "PointEffect", "+0", kPointEffectLifetime, &label);
  auto* pointEffect = point->Add<GetPointEffectComponent>();
  // The effect keeps the label so that its text can be changed from the "+0" it is built with.
  pointEffect->pointText = label;
  pointEffect->rootTransform = &point->transform();
  pointEffect->initScale = Vec3(1.0f);
  c.stat.getPointEffectPrefab = point;
  Mallow::EntityComponent* sizeUp = BuildLabelEffect(c, "SizeUpEffect", "SIZE UP!", kSizeUpEffectLifetime, &label);
  auto* sizeUpEffect = sizeUp->Add<SizeUpEffectComponent>();
  sizeUpEffect->rootTransform = &sizeUp->transform();
  sizeUpEffect->initScale = Vec3(1.0f);
  c.stat.sizeUpEffectPrefab = sizeUp;
}

}  // namespace content
