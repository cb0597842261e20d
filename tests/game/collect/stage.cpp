// The test stage's scene, systems and bootstrap steps.
#include "tests/game/collect/stage.hpp"

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/effect_components.hpp"
#include "game/battle/game_rule_system.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/services/pool_system.hpp"
#include "game/services/touch_system.hpp"

namespace sinkhole::test::collect {

// Builds the collect-phase scene by hand and runs the game systems on it. The constructor creates
// the objects and stores pointers to them in stat; Boot then builds the scheduler on stat,
// announces the receiver, the hole and the figures, raises the game start and adds the driver.
// From then on each frame reaches the systems here: the input's first touch goes onto the bus
// before the scheduler's update, so the systems see it in the same frame. Figures have to be added
// before Boot, which announces the list once.
void StageDriver::Update() {
  if (!master) return;
  engine::Input* in = engine::Input::Current();
  if (feedTouches && in && in->touchCount() > 0) {
    const engine::Touch& t = in->GetTouch(0);
    const Vec3 p(t.position, 0.0f);
    Mallow::GameEvent& bus = *master->gameEvent();
    switch (t.phase) {
      case engine::TouchPhase::Began: bus.onOneTouchBegin(p); break;
      case engine::TouchPhase::Moved: bus.onOneTouchMove(p); break;
      case engine::TouchPhase::Stationary: bus.onOneTouchStayed(p); break;
      case engine::TouchPhase::Ended: bus.onOneTouchEnded(p); break;
      case engine::TouchPhase::Canceled: bus.onOneTouchCanceled(p); break;
    }
  }
  master->OnUpdate(engine::Runtime::Current().time().deltaTime);
}

Stage::Stage() {
  Mallow::ECSDefinition::Init();
  // One pointer serves the whole process, so only one Stage may live at a time; the destructor
  // clears it.
  Mallow::Singleton::instance = &singleton;
  script.Attach(services.input);
  scene = loop.scenes().CreateScene("GameScene");

  // Pairs of base value and gain per level for radius, speed, timer and points: timer level 3, for
  // instance, gives 30 + 5 x 3 = 45 s.
  holeData = HoleData{1.0f, 0.5f, 2.0f, 4.0f, 30.0f, 5.0f, 1.0f, 0.5f};
  stat.holeData = &holeData;

  cameraObject = scene->CreateObject("Main Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->transform().SetPosition(Vec3(0.0f, 10.0f, -10.0f));
  cameraObject->transform().LookAt(Vec3(0.0f));
  stat.mainCamera = cameraObject->AddBehaviour<engine::Camera>();
  attackMount = scene->CreateObject("AttackMount");
  attackMount->transform().SetPosition(Vec3(0.0f, 8.0f, -16.0f));
  attackMount->transform().SetEulerAngles(Vec3(30.0f, 0.0f, 0.0f));
  stat.attackPhaseCameraTransform = &attackMount->transform();

  // The ground: the flat model, the hole's outline holder and the collision mesh.
  ground2D = scene->CreateObject("Ground2D")->AddBehaviour<engine::PolygonCollider2D>();
  hole2D = scene->CreateObject("Hole2D")->AddBehaviour<engine::PolygonCollider2D>();
  groundMesh = scene->CreateObject("GroundMesh")->AddBehaviour<engine::MeshCollider>();
  // The leading :: is needed because plain collect would name this test namespace here. The stage
  // owns the returned mesh in authoredGround, while the collider only refers to it.
  authoredGround = ::collect::ApplyGroundLayout(::collect::LayOutGround(kField), *ground2D, *groundMesh);
  stat.ground2DCollider = ground2D;
  stat.hole2DCollider = hole2D;
  stat.groundMeshCollider = groundMesh;

  // The hole: a unit-diameter object scaled to its size, a trigger around it, the arrow and the
  // gauges that it owns.
  hole = scene->CreateObject("Hole");
  auto* trigger = hole->AddBehaviour<engine::SphereCollider>();
  // Half a unit fits the unit-diameter hole, so scaling the object by twice the hole's radius
  // scales the trigger to match.
  trigger->SetRadius(0.5f);
  trigger->SetTrigger(true);
  engine::SceneObject* arrow = hole->AddChild("Arrow");
  engine::SceneObject* gauge = scene->CreateObject("Gauge");
  engine::SceneObject* timerRoot = scene->CreateObject("Timer");
  auto* entity = hole->AddBehaviour<Mallow::EntityComponent>();
  holeComponent = entity->Add<HoleComponent>();
  // Gives a 24-point outline. A test that wants another count sets it before Boot, as the unit
  // outline is written at game start.
  holeComponent->segmentCount = 24;
  holeComponent->arrowRoot = &arrow->transform();
  holeComponent->getGauge = gauge->AddBehaviour<engine::Image>();
  holeComponent->timerRoot = timerRoot;
  holeComponent->countDownText = timerRoot->AddChild("Text")->AddBehaviour<engine::Text>();
  holeComponent->countDownImage = timerRoot->AddChild("Fill")->AddBehaviour<engine::Image>();
  holeComponent->collider = trigger;
  stat.holePrefab = entity;

  // The receiver: a wide trigger below the ground.
  receiver = scene->CreateObject("Receiver");
  receiver->transform().SetPosition(Vec3(0.0f, -4.0f, 0.0f));
  auto* receiverBox = receiver->AddBehaviour<engine::BoxCollider>();
  // Spans y from -5 to -3 and reaches well past the 24 x 18 field, so a figure that drops through
  // the opening meets it wherever the hole is.
  receiverBox->SetSize(Vec3(60.0f, 2.0f, 60.0f));
  receiverBox->SetTrigger(true);
  auto* receiverEntity = receiver->AddBehaviour<Mallow::EntityComponent>();
  receiverEntity->Add<ReceiveItemComponent>();
  stat.receiveItemPrehab = receiverEntity;

  // The upgrade panel with its three offers, and the coin label.
  engine::SceneObject* panel = scene->CreateObject("UpgradePanel");
  upgradeUI = panel->AddBehaviour<UpgradeUI>();
  // upgradeUI must be set by now, since AddOffer appends to its button list.
  AddOffer(panel, UpgradeType::Scale, 100);
  AddOffer(panel, UpgradeType::Timer, 150);
  AddOffer(panel, UpgradeType::Point, 200);
  upgradeUI->startButton = panel->AddChild("Start")->AddBehaviour<engine::Button>();
  stat.upgradeUI = upgradeUI;
  engine::SceneObject* playPanel = scene->CreateObject("GamePlay");
  gamePlayUI = playPanel->AddBehaviour<GamePlayUI>();
  gamePlayUI->coinText = playPanel->AddChild("Coins")->AddBehaviour<engine::Text>();
  stat.gamePlayUI = gamePlayUI;

  // Built outside the scene and owned by the stage; stat keeps plain pointers into both templates,
  // so they have to outlive its use.
  pointEffectTemplate = std::make_unique<engine::SceneObject>("PointEffect");
  auto* pointEntity = pointEffectTemplate->AddBehaviour<Mallow::EntityComponent>();
  auto* pointEffect = pointEntity->Add<GetPointEffectComponent>();
  pointEffect->pointText = pointEffectTemplate->AddChild("Label")->AddBehaviour<engine::Text>();
  pointEffect->rootTransform = &pointEffectTemplate->transform();
  stat.getPointEffectPrefab = pointEntity;
  sizeUpEffectTemplate = std::make_unique<engine::SceneObject>("SizeUpEffect");
  auto* sizeUpEntity = sizeUpEffectTemplate->AddBehaviour<Mallow::EntityComponent>();
  auto* sizeUp = sizeUpEntity->Add<SizeUpEffectComponent>();
  sizeUp->rootTransform = &sizeUpEffectTemplate->transform();
  sizeUp->initScale = Vec3(1.0f);
  stat.sizeUpEffectPrefab = sizeUpEntity;

  idleClip = std::make_shared<engine::AnimationClip>("Idle", 1.0f, true);
  runClip = std::make_shared<engine::AnimationClip>("Run", 1.0f, true);
}

Stage::~Stage() {
  // The systems go first, while the save record, stat and the scene are still there.
  master.reset();
  Mallow::Singleton::instance = nullptr;
}

UpgradeButton* Stage::AddOffer(engine::SceneObject* panel, UpgradeType type, int price) {
  engine::SceneObject* o = panel->AddChild(std::string("Offer") + std::string(ToString(type)));
  auto* offer = o->AddBehaviour<UpgradeButton>();
  offer->button = o->AddBehaviour<engine::Button>();
  offer->upgradeType = type;
  offer->levelText = o->AddChild("Level")->AddBehaviour<engine::Text>();
  offer->pointText = o->AddChild("Price")->AddBehaviour<engine::Text>();
  offer->typeText = o->AddChild("Caption")->AddBehaviour<engine::Text>();
  offer->buttonGraphic = o->AddBehaviour<engine::Image>();
  offer->comsumePoint = price;
  offer->lowlightColor = engine::Vec4(0.5f, 0.5f, 0.5f, 1.0f);
  upgradeUI->upgradeButtons.push_back(offer);
  return offer;
}

Mallow::EntityComponent* Stage::AddFigure(Mallow::CharacterType type, Vec2 at, int point) {
  const float size = FigureSize(type);
  engine::SceneObject* o = scene->CreateObject("Figure" + std::to_string(figures.size()));
  // Half the edge puts the underside at ground height, plus a gap of 0.01: a Mini of 0.5 is
  // centred at y = 0.26.
  o->transform().SetPosition(Vec3(at.x, size * 0.5f + 0.01f, at.y));
  o->transform().SetLocalScale(Vec3(size));
  auto* body = o->AddBehaviour<engine::Rigidbody>();
  body->SetFreezeRotation(true, true, true);
  o->AddBehaviour<engine::BoxCollider>();  // a unit box, scaled to the figure's size
  auto* handler = o->AddBehaviour<TriggerHandler>();
  auto* animator = o->AddBehaviour<engine::AnimationController>();
  animator->AddState("Run", runClip);
  animator->AddState("Idle", idleClip);
  auto* entity = o->AddBehaviour<Mallow::EntityComponent>();
  auto* item = entity->Add<FallItemComponent>();
  item->point = point;
  item->characterType = type;
  item->rb = body;
  item->triggerHandler = handler;
  auto* movement = entity->Add<FallItemMovementComponent>();
  movement->animator = animator;
  movement->rootTransform = &o->transform();
  figures.push_back(entity);
  return entity;
}

std::vector<std::unique_ptr<Mallow::AGameSystem>> Stage::CollectSystems() {
  std::vector<std::unique_ptr<Mallow::AGameSystem>> s;
  s.push_back(std::make_unique<FallItemSystem>());
  s.push_back(std::make_unique<FallItemMovementSystem>());
  s.push_back(std::make_unique<UpgradeSystem>());
  s.push_back(std::make_unique<HoleControlSystem>());
  s.push_back(std::make_unique<CameraMovementSystem>());
  return s;
}

std::vector<std::unique_ptr<Mallow::AGameSystem>> Stage::GameSystems() {
  std::vector<std::unique_ptr<Mallow::AGameSystem>> s = CollectSystems();
  // Has to come before the two insertions at the front: index 4 is the camera's place only in the
  // bare collect list. Pool and touch then go in front in turn, giving touch, pool, figures,
  // movement, upgrades, hole, rules, camera.
  s.insert(s.begin() + 4, std::make_unique<GameRuleSystem>());
  s.insert(s.begin(), std::make_unique<Mallow::PoolSystem>());
  s.insert(s.begin(), std::make_unique<Mallow::TouchSystem>());
  return s;
}

void Stage::Boot(std::vector<std::unique_ptr<Mallow::AGameSystem>> systems) {
  // An empty list, passed or defaulted, means the collect systems.
  if (systems.empty()) systems = CollectSystems();
  // bus() and System() work only from here on, as both go through master.
  master = std::make_unique<Mallow::MasterSystem>(&stat, std::move(systems));
  Mallow::GameEvent& e = bus();
  // Without the pool, its part in a removal: the removed entity's scene object leaves play.
  if (!System<Mallow::PoolSystem>())
    e.onRemovedEntity += [](Mallow::Entity* entity) { entity->gameObject->SetActive(false); };
  // The component is put in stat before the first announcement and the transform before the hole's
  // own, so handlers of the hole's announcement find both.
  Mallow::Entity* holeEntity = stat.holePrefab->ToEntity();
  stat.holeComponent = holeEntity->GetComponent<HoleComponent>();
  e.onSpawnedEntity(stat.receiveItemPrehab->ToEntity());
  stat.holeTransform = holeEntity->transform;
  e.onSpawnedEntity(holeEntity);
  for (Mallow::EntityComponent* f : figures) e.onSpawnedEntity(f->ToEntity());
  // Raised after the receiver, the hole and the figures are announced, so start handlers see the
  // full set.
  e.onGameStarted();
  // Added last, so no frame can update the systems before onGameStarted has run.
  driver = scene->CreateObject("Driver")->AddBehaviour<StageDriver>();
  driver->master = master.get();
  // With a TouchSystem in the schedule the driver stays out of it, otherwise a touch would be
  // raised twice.
  driver->feedTouches = System<Mallow::TouchSystem>() == nullptr;
}

// No frame runs between the two steps, so the systems get their first update with the start button
// already pressed.
void Stage::BootAndStart(std::vector<std::unique_ptr<Mallow::AGameSystem>> systems) {
  Boot(std::move(systems));
  PressStart();
}

}  // namespace sinkhole::test::collect
