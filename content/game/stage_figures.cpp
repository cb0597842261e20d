// The game scene's templates: the levels with their figures, the fighting figures, the release
// flights and the two UI effects.
#include <string>

#include "content/game/effect_motion.hpp"
#include "content/game/fighter_recoil.hpp"
#include "content/game/low_poly_meshes.hpp"
#include "content/game/stage_build.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/effect_components.hpp"
#include "game/battle/fighter_parts.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/trigger_handler.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/level.hpp"
#include "game/services/life_time_component.hpp"

namespace content::game {

using engine::SceneObject;
using engine::Vec3;
using Mallow::CharacterType;

namespace {

constexpr CharacterType kKinds[] = {CharacterType::Mini, CharacterType::Medium, CharacterType::Big};
constexpr float kFootprint = kFigureFootprint;
constexpr float kFighterRoom = 0.25f;
constexpr float kPointEffectLifetime = 0.8f;
constexpr float kSizeUpEffectLifetime = 1.1f;
// A flight starts at this fraction of the figure's size and grows to full size.
constexpr float kFlightStartScale = 0.35f;

std::string Name(std::string_view prefix, CharacterType t) { return std::string(prefix) + std::string(Mallow::ToString(t)); }

// Figure `i` of the level, made whole before it joins the level's object: added to a level in
// play it wakes (awake, enable, its body registered) as it would in a copy of the template.
void BuildLevelFigure(Level& level, const GameData& data, const LevelDef& def, std::size_t i, const FigureKit& kit,
                      engine::Transform* hole) {
  const float ground = data.ground.rect.height;
  const LevelDef::Figure& f = def.figures[i];
  const FigureStats& stats = data.fighters.of(true, f.kind);
  auto made = std::make_unique<SceneObject>(Name("Figure", f.kind) + std::to_string(i));
  SceneObject* figure = made.get();
  // Standing on the ground and asleep from the start: a crowd at rest costs nothing until the
  // opening, the hole's trigger or another body reaches a figure.
  figure->transform().SetLocalPosition(Vec3(f.x, ground, f.z));
  auto* body = figure->AddBehaviour<engine::Rigidbody>();
  body->SetFreezeRotation(true, true, true);
  body->SetStartAsleep(true);
  // As wide as the body and standing on the point under the feet (see kFigureGirth).
  auto* capsule = figure->AddBehaviour<engine::CapsuleCollider>();
  capsule->SetRadius(FigureGirthRadius(stats.size));
  capsule->SetHeight(stats.size);
  capsule->SetCenter(Vec3(0.0f, 0.5f * stats.size, 0.0f));
  auto* handler = figure->AddBehaviour<TriggerHandler>();
  engine::AnimationController* animator = BuildFigureBody(figure, kit, stats.size, f.kind, true, "Idle");
  // A little turn each, so a crowd does not stand in ranks. The model turns, not the body: a
  // turned capsule's box is wider, and crowds whose boxes overlap wake and sleep as one.
  animator->transform().SetLocalEulerAngles(Vec3(0.0f, static_cast<float>((i * 137) % 360), 0.0f));
  AddFallAnimation(figure, animator, ground, stats.size, hole);
  // Bones found and cross-fades planned while the level is built behind the overlay, not in
  // the frame a figure first changes clip.
  animator->BindClips();
  auto* entity = figure->AddBehaviour<Mallow::EntityComponent>();
  auto* item = entity->Add<FallItemComponent>();
  item->point = stats.point;
  item->characterType = f.kind;
  item->rb = body;
  item->triggerHandler = handler;
  auto* movement = entity->Add<FallItemMovementComponent>();
  movement->animator = animator;
  movement->rootTransform = &figure->transform();
  level.levelEntities.push_back(entity);
  level.sceneObject()->AdoptChild(std::move(made));
  // A level built in play over several frames has figures that began to idle in different
  // frames: the last one starts the whole crowd's idle over, so it plays in step (one pose
  // evaluated per frame for all of them) as a crowd built at once does.
  if (i + 1 == def.figures.size() && level.sceneObject()->activeInHierarchy())
    for (Mallow::EntityComponent* e : level.levelEntities)
      for (const auto& c : e->components)
        if (auto* m = dynamic_cast<FallItemMovementComponent*>(c.get()); m && m->animator) m->animator->Play("Idle", 0, 0.0f);
}

// A level's template with its enemy kinds; its figures are built when a stage plays it, into
// the stage's copy, so a stage load builds one level's figures, once. The data and the figure
// kit stay with the scene's assets and the hole with the scene, which outlive the template.
void BuildLevel(StageBuild& b, std::size_t index) {
  const LevelDef& def = b.data.levels[index];
  auto object = std::make_unique<SceneObject>(def.name);
  auto* level = object->AddBehaviour<Level>();
  level->enemyTypes = def.enemyTypes;
  engine::Transform* hole = b.stat.holePrefab ? &b.stat.holePrefab->transform() : nullptr;
  level->figureCount = def.figures.size();
  level->buildFigure = [data = b.assets.data, kit = &b.assets.kit, index, hole](Level& l, std::size_t i) {
    BuildLevelFigure(l, *data, data->levels[index], i, *kit, hole);
  };
  b.stat.levels.push_back(b.assets.Keep(std::move(object))->GetBehaviour<Level>());
}

const Mallow::EntityComponent* BuildFighter(StageBuild& b, CharacterType type, bool isPlayer) {
  const FigureStats& stats = b.data.fighters.of(isPlayer, type);
  auto object = std::make_unique<SceneObject>(Name(isPlayer ? "Player" : "Enemy", type));
  // A fighter keeps a little room around itself: a crowd spreads out into a wide front instead of
  // packing onto one point, so enemies marching on the hole run into it.
  const FighterBody body = AddFighterBody(*object, 0.5f * kFootprint * stats.size + kFighterRoom, stats.size);
  auto* recoil = object->AddBehaviour<FighterRecoil>();
  recoil->body = body.body;
  recoil->playerSide = isPlayer;
  engine::AnimationController* animator = BuildFigureBody(object.get(), b.assets.kit, stats.size, type, isPlayer, "Run");
  AddFighterBase(object.get(), b.assets.kit, stats.size, isPlayer);
  const Mallow::EntityComponent* entity =
      AddFighterEntity(*object, body, *animator, {type, stats.damage, stats.hp, stats.speed});
  // Fighters are pooled and made ahead of the fight: copies come with their bones found.
  animator->BindClips();
  b.assets.Keep(std::move(object));
  return entity;
}

// A curled-up figure flying from the hole to its landing point.
const Mallow::EntityComponent* BuildFlight(StageBuild& b, CharacterType type) {
  const FigureStats& stats = b.data.fighters.of(true, type);
  auto object = std::make_unique<SceneObject>(Name("Flight", type));
  BuildFigureBody(object.get(), b.assets.kit, 1.0f, type, true, "Fall")->BindClips();
  auto* entity = object->AddBehaviour<Mallow::EntityComponent>();
  auto* flight = entity->Add<SpawnEffectComponent>();
  flight->point = stats.point;
  flight->characterType = type;
  flight->startSize = Vec3(kFlightStartScale * stats.size);
  flight->endSize = Vec3(stats.size);
  b.assets.Keep(std::move(object));
  return entity;
}

// A label on the canvas that rises and fades, removed after `lifetime` seconds.
Mallow::EntityComponent* BuildLabelEffect(StageBuild& b, const char* name, const char* text, int size,
                                          const engine::Vec4& color, float lifetime, engine::Text** label) {
  auto object = std::make_unique<SceneObject>(name);
  auto* rect = object->AddBehaviour<engine::RectTransform>();
  rect->SetSizeDelta({420, 130});
  auto* t = object->AddBehaviour<engine::Text>(text, size);
  t->bold = true;
  t->color = color;
  *label = t;
  auto* motion = object->AddBehaviour<EffectMotion>();
  motion->label = t;
  motion->lifetime = lifetime;
  motion->ground = b.stat.groundMeshCollider ? b.stat.groundMeshCollider->sceneObject() : nullptr;
  auto* entity = object->AddBehaviour<Mallow::EntityComponent>();
  entity->Add<Mallow::LifeTimeComponent>()->lifetime = lifetime;
  b.assets.Keep(std::move(object));
  return entity;
}

}  // namespace

void BuildLevels(StageBuild& b) {
  for (std::size_t i = 0; i < b.data.levels.size(); ++i) BuildLevel(b, i);
}

void BuildTemplates(StageBuild& b) {
  for (CharacterType t : kKinds) {
    b.stat.playerCharacterPrefabs.push_back({BuildFighter(b, t, true), t});
    b.stat.enemyCharacterPrefabs.push_back({BuildFighter(b, t, false), t});
    b.stat.spawnEffectPrefabs.push_back({BuildFlight(b, t), t});
  }
  engine::Text* label = nullptr;
  Mallow::EntityComponent* point =
      BuildLabelEffect(b, "PointEffect", "+0", 64, engine::Vec4(1.0f, 0.95f, 0.4f, 1.0f), kPointEffectLifetime, &label);
  point->sceneObject()->GetBehaviour<EffectMotion>()->spread = 70.0f;
  auto* pointEffect = point->Add<GetPointEffectComponent>();
  pointEffect->pointText = label;
  pointEffect->rootTransform = &point->transform();
  pointEffect->initScale = Vec3(1.0f);
  b.stat.getPointEffectPrefab = point;
  Mallow::EntityComponent* sizeUp =
      BuildLabelEffect(b, "SizeUpEffect", "SIZE UP!", 80, engine::Vec4(0.45f, 1.0f, 0.55f, 1.0f), kSizeUpEffectLifetime, &label);
  // A burst of sparks around the label.
  auto* sizeUpMotion = sizeUp->sceneObject()->GetBehaviour<EffectMotion>();
  sizeUpMotion->burst = 300.0f;
  sizeUpMotion->above = b.upgradePanel;
  for (int i = 0; i < 10; ++i) {
    engine::SceneObject* spark = sizeUp->sceneObject()->AddChild("Spark");
    spark->AddBehaviour<engine::RectTransform>()->SetSizeDelta({i % 2 == 0 ? 44.0f : 30.0f, i % 2 == 0 ? 44.0f : 30.0f});
    auto* image = spark->AddBehaviour<engine::Image>(i % 2 == 0 ? engine::Vec4(1.0f, 0.92f, 0.35f, 1.0f) : engine::Vec4(0.55f, 1.0f, 0.6f, 1.0f));
    image->cornerRadius = 22.0f;
    image->raycastTarget = false;
    sizeUpMotion->sparks.push_back(image);
  }
  auto* sizeUpEffect = sizeUp->Add<SizeUpEffectComponent>();
  sizeUpEffect->rootTransform = &sizeUp->transform();
  sizeUpEffect->initScale = Vec3(1.0f);
  b.stat.sizeUpEffectPrefab = sizeUp;
}

}  // namespace content::game
