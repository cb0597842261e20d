// The battle tests' stage: scene, hole, systems, templates, panel and trace.
#include "battle_stage.hpp"

#include <algorithm>

#include "engine/scene/runtime.hpp"
#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/battle/character_system.hpp"
#include "game/battle/collision_handler.hpp"
#include "game/battle/damage_system.hpp"
#include "game/battle/fighter_parts.hpp"
#include "game/battle/spawn_character_effect_system.hpp"
#include "game/battle/spawn_character_system.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/ecs_definition.hpp"

namespace sinkhole::test::battle {

using Mallow::CharacterType;
using Mallow::Entity;
using Mallow::EntityComponent;

// Copies the name and arguments into owned storage, since the views passed in need not outlive the
// call, and stamps them with the frame count at the moment of the raise. Appending keeps the order
// in which the raises arrived, and the queries below and SpawnFigure depend on that order.
void Trace::OnEventRaised(std::string_view name, std::span<const Mallow::TraceArg> args) {
  raises.push_back({std::string(name), static_cast<long>(engine::Runtime::Current().time().frameCount),
                    std::vector<Mallow::TraceArg>(args.begin(), args.end())});
}

int Trace::Count(std::string_view name) const {
  return static_cast<int>(std::count_if(raises.begin(), raises.end(), [&](const Raise& r) { return r.name == name; }));
}

// The result follows the order of the raises, not of `names`, and repeats are kept: raises A, B, A
// asked for {B, A} give A, B, A.
std::vector<std::string> Trace::Only(std::initializer_list<std::string_view> names) const {
  std::vector<std::string> out;
  for (const Raise& r : raises)
    if (std::find(names.begin(), names.end(), r.name) != names.end()) out.push_back(r.name);
  return out;
}

std::vector<long> Trace::Frames(std::string_view name, std::string_view arg) const {
  std::vector<long> out;
  for (const Raise& r : raises) {
    if (r.name != name) continue;
    // An empty `arg` turns this filter off. Otherwise the first argument's text decides, and the
    // emptiness test must come before args[0] is read.
    if (!arg.empty() && (r.args.empty() || r.args[0].text != arg)) continue;
    out.push_back(r.frame);
  }
  return out;
}

namespace {

// Runs the scheduler once per frame from the update pass, as the game's updater does.
struct Updater : engine::Behaviour<Updater> {
  Mallow::MasterSystem* master = nullptr;
  void Update() override {
    // The pointer is null from the moment the behaviour is added until Start() assigns it.
    if (master) master->OnUpdate(engine::Runtime::Current().time().deltaTime);
  }
};

}  // namespace

BattleStage::BattleStage(bool withEngineServices) {
  Mallow::ECSDefinition::Init();
  // A fixed seed starts the engine's generator from the same state for each stage, so a test that
  // draws from it can be repeated.
  engine::random::Seed(7);
  if (withEngineServices) services = std::make_unique<sinkhole::test::HeadlessServices>(loop);
  scene = loop.scenes().CreateScene("Attack");
  loop.scenes().SetActiveScene(scene);

  // The hole, parked where the attack phase keeps it.
  hole = scene->CreateObject("Hole");
  hole->transform().SetPosition(engine::Vec3(0.0f, 0.01f, -2.0f));
  auto* holeEntity = hole->AddBehaviour<EntityComponent>();
  // Twenty seconds is 80 counted frames of 0.25 s; tests that need a shorter phase overwrite it
  // through stat.holeComponent.
  holeEntity->Add<HoleComponent>()->collectPeriod = 20.0f;
  stat.holeComponent = holeEntity->ToEntity()->GetComponent<HoleComponent>();
  stat.holeTransform = &hole->transform();

  // The level with its enemy kinds (filled by the tests).
  level = scene->CreateObject("Level")->AddBehaviour<Level>();
  stat.currentLevel = level;

  // The attack panel, hidden until the attack phase.
  engine::SceneObject* canvasObject = scene->CreateObject("Canvas");
  canvas = canvasObject->AddBehaviour<engine::Canvas>();
  engine::SceneObject* panel = canvasObject->AddChild("AttackPanel");
  panel->AddBehaviour<engine::RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
  attackUI = panel->AddBehaviour<AttackUI>();
  panel->SetActive(false);
  stat.attackUI = attackUI;

  // Idle has one key at rest, while Victory goes from rest to 0.3 up at half a second, so the two
  // states give different poses. The clips are shared pointers because the figure templates use
  // the same two.
  idle_ = std::make_shared<engine::AnimationClip>("Idle", 1.0f, true);
  idle_->AddPositionKey("", 0.0f, engine::Vec3(0.0f));
  victory_ = std::make_shared<engine::AnimationClip>("Victory", 1.0f, true);
  victory_->AddPositionKey("", 0.0f, engine::Vec3(0.0f));
  victory_->AddPositionKey("", 0.5f, engine::Vec3(0.0f, 0.3f, 0.0f));
}

BattleStage::~BattleStage() {
  // Members are destroyed in reverse order of declaration, so `trace` goes before `master` and
  // `loop`. Unhooking it here keeps an event raised during that teardown from reaching a destroyed
  // observer.
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(nullptr);
}

// Builds the figure outside the scene as a pattern for spawning and files it in the stat under its
// side and type. The returned pointer also serves as the key of the figure's pool, as the combat
// tests use it.
const EntityComponent* BattleStage::AddFigureTemplate(const FigureSpec& spec) {
  auto object = std::make_unique<engine::SceneObject>(spec.isPlayer ? "PlayerFigure" : "EnemyFigure");
  engine::SceneObject* root = object->AddChild("Root");
  auto* animator = root->AddBehaviour<engine::AnimationController>();
  animator->AddState("Idle", idle_);
  animator->AddState("Victory", victory_);
  const FighterBody body = AddFighterBody(*object, 0.4f, 1.6f);
  EntityComponent* entity = AddFighterEntity(*object, body, *animator, {spec.type, spec.damage, spec.maxHP, spec.speed});
  auto& list = spec.isPlayer ? stat.playerCharacterPrefabs : stat.enemyCharacterPrefabs;
  list.push_back({entity, spec.type});
  // Moving the unique_ptr does not move the object, so the entity pointer already filed in the
  // stat stays good for as long as templates_ holds it.
  templates_.push_back(std::move(object));
  return entity;
}

// Works like AddFigureTemplate, with templates_ as the owner, but there is a single list for
// flights and it has no side.
const EntityComponent* BattleStage::AddFlightTemplate(CharacterType type, int point) {
  auto object = std::make_unique<engine::SceneObject>("Flight");
  auto* entity = object->AddBehaviour<EntityComponent>();
  auto* effect = entity->Add<SpawnEffectComponent>();
  effect->point = point;
  effect->characterType = type;
  effect->startSize = engine::Vec3(0.2f);
  effect->endSize = engine::Vec3(1.0f);
  stat.spawnEffectPrefabs.push_back({entity, type});
  templates_.push_back(std::move(object));
  return entity;
}

AttackButton* BattleStage::AddAttackButton(CharacterType type) {
  // The count before this button is added gives its place in the row: x is 0.2, 0.5 and 0.8 for
  // the first three. A fourth would land at 1.1, past the anchors' range of 0 to 1.
  const int index = static_cast<int>(attackUI->attackButtons.size());
  engine::SceneObject* object = attackUI->sceneObject()->AddChild("AttackButton");
  const float x = 0.2f + 0.3f * static_cast<float>(index);
  object->AddBehaviour<engine::RectTransform>()->SetLayout({x, 0.1f}, {x, 0.1f}, {-100, -100}, {100, 100});
  object->AddBehaviour<engine::Image>();
  auto* button = object->AddBehaviour<engine::Button>();
  engine::SceneObject* label = object->AddChild("Count");
  label->AddBehaviour<engine::RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* text = label->AddBehaviour<engine::Text>();
  auto* attack = object->AddBehaviour<AttackButton>();
  attack->button = button;
  attack->characterType = type;
  attack->countText = text;
  attackUI->attackButtons.push_back(attack);
  return attack;
}

// The order of the pushes is the order of the schedule. Templates and buttons must be in place
// before this call, while bus() and store() dereference `master` and so work only after it.
void BattleStage::Start() {
  std::vector<std::unique_ptr<Mallow::AGameSystem>> systems;
  auto poolSystem = std::make_unique<Mallow::PoolSystem>();
  auto rulesSystem = std::make_unique<GameRuleSystem>();
  auto movementSystem = std::make_unique<CharacterMovementSystem>();
  // The plain pointers are taken before the moves below, which leave these unique_ptrs null. They
  // stay valid because the move hands over ownership without relocating the system.
  pool = poolSystem.get();
  rules = rulesSystem.get();
  movement = movementSystem.get();
  systems.push_back(std::move(poolSystem));
  systems.push_back(std::move(rulesSystem));
  systems.push_back(std::make_unique<SpawnCharacterSystem>());
  systems.push_back(std::make_unique<DamageSystem>());
  systems.push_back(std::make_unique<CharacterSystem>());
  systems.push_back(std::move(movementSystem));
  systems.push_back(std::make_unique<SpawnCharacterEffectSystem>());
  // The scheduler keeps working with this stat, which is declared before `master` and therefore
  // outlives it.
  master = std::make_unique<Mallow::MasterSystem>(&stat, std::move(systems));
  scene->CreateObject("GameMain")->AddBehaviour<Updater>()->master = master.get();
  // The observer is attached once the scheduler exists, so events raised while it is being built
  // are not in the trace.
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(&trace);
}

void BattleStage::StartAttackPhase() {
  bus().onStartEnding();
  // Set after the raise, so handlers of onStartEnding still see the previous phase, and a value
  // they give isFinished is overwritten here.
  stat.isFinished = false;
  stat.currentPhase = Mallow::GamePhase::Attack;
}

// Collects into a separate list, so a caller can raise events that unfile figures while walking
// the result. A dead figure has been unfiled and does not appear.
std::vector<CharacterComponent*> BattleStage::Figures(bool isPlayer) {
  std::vector<CharacterComponent*> out;
  store().Foreach<CharacterComponentGroup>([&](CharacterComponentGroup& g) {
    if (g.data1->isPlayer == isPlayer) out.push_back(g.data1);
  });
  return out;
}

// The spawn event returns nothing, so the new figure is found through the trace, which must
// already be attached by Start(). An unchanged count of onSpawnedEntity means that nothing was
// spawned, and the result is null.
CharacterComponent* BattleStage::SpawnFigure(CharacterType type, engine::Vec3 position, bool isPlayer) {
  const int before = trace.Count("onSpawnedEntity");
  bus().onSpawnCharacter(type, position, isPlayer);
  if (trace.Count("onSpawnedEntity") == before) return nullptr;
  // Reads the newest raise of all, which requires onSpawnedEntity to be the last event of the
  // spawn.
  const Mallow::TraceArg& arg = trace.raises.back().args.at(0);
  return arg.entity ? arg.entity->GetComponent<CharacterComponent>() : nullptr;
}

}  // namespace sinkhole::test::battle
