// The hole's steering, the opening rebuild that follows it, and the system's wiring.
#include "game/collect/hole_control_system.hpp"

#include <chrono>

#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/field_bounds.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/hole_outline.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/frame_cost_observer.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/singleton.hpp"

namespace {
Mallow::SaveData& Save() { return Mallow::Singleton::instance->saveData; }
}  // namespace

HoleControlSystem::HoleControlSystem() = default;
HoleControlSystem::~HoleControlSystem() = default;

HoleComponent& HoleControlSystem::hole() const { return *gameStat->holeComponent; }

bool HoleControlSystem::CollectRunning() const {
  return !gameStat->isFinished && gameStat->isStarted &&
         gameStat->currentPhase == Mallow::GamePhase::Collect;
}

void HoleControlSystem::SetupEvents() {
  costs_ = runtime ? runtime->GetService<Mallow::FrameCostObserver>() : nullptr;
  Subscribe(gameEvent->onGameStarted, [this] { OnGameStarted(); });
  Subscribe(gameEvent->onOneTouchBegin, [this](engine::Vec3 p) { OnOneTouchBegan(p); });
  Subscribe(gameEvent->onOneTouchMove, [this](engine::Vec3 p) { OnOneTouchMoved(p); });
  Subscribe(gameEvent->onOneTouchEnded, [this](engine::Vec3 p) { OnOneTouchEnded(p); });
  Subscribe(gameEvent->onGetPoint, [this](int point) { OnGetPoint(point); });
  Subscribe(gameEvent->onLostPoint, [this](int point) { OnLostPoint(point); });
  Subscribe(gameEvent->onStartEnding, [this] { OnStartEnding(); });
  Subscribe(gameEvent->onHoleScaleLevelUp, [this] { OnHoleScaleLevelUp(); });
  Subscribe(gameEvent->onHoleTimerLevelUp, [this] { OnTimerLevelUp(); });
  Subscribe(gameEvent->onHolePointLevelUp, [this] { OnHolePointLevelUp(); });
}

void HoleControlSystem::OnGameStarted() {
  SetHole2DPoint();
  hole2DTransform = &gameStat->hole2DCollider->transform();
  holeData = gameStat->holeData;
  maxItem = static_cast<float>(intervelItem) * (static_cast<float>(Save().scaleLevel) + 1.0f);
  UpdateHoleScale();
  UpdateHolePointMagnification();
  hole().collectPeriod = holeData->TimerAt(Save().timerLevel);
  UpdateTimerText(hole().collectPeriod);

  // The field the hole may roam: the ground's outline (path 0) carried into world x, z.
  fieldOutline_.clear();
  if (const engine::PolygonCollider2D* ground = gameStat->ground2DCollider) {
    const engine::Transform& t = ground->transform();
    for (const engine::Vec2& p : ground->GetPath(0)) {
      const engine::Vec3 w = t.TransformPoint(engine::Vec3(p, 0.0f));
      fieldOutline_.emplace_back(w.x, w.y);
    }
  }
}

void HoleControlSystem::OnOneTouchBegan(const engine::Vec3& touchPos) {
  if (gameStat->isFinished || !gameStat->isStarted) return;
  touchStartPos = touchPos;
}

void HoleControlSystem::OnOneTouchMoved(const engine::Vec3& touchPos) {
  if (!CollectRunning()) return;
  const engine::Vec3 d = touchPos - touchStartPos;
  const float m = glm::length(d);
  if (m < 1.0f) return;  // within a pixel of the anchor: keep the last direction and speed
  HoleComponent& h = hole();
  h.direction = engine::Vec3(d.x / m, 0.0f, d.y / m);
  const float t = std::min(m * h.speedPerDragScale, 1.0f);
  h.currentSpeed = holeData->SpeedAt(t, Save().scaleLevel);
  isTouching = true;
}

void HoleControlSystem::OnOneTouchEnded(const engine::Vec3& /*touchPos*/) { isTouching = false; }

void HoleControlSystem::OnUpdate(float deltaTime) {
  if (!CollectRunning()) return;
  if (isTouching) {
    HoleComponent& h = hole();
    engine::Transform& t = *gameStat->holeTransform;
    t.SetPosition(t.position() + h.direction * h.currentSpeed * deltaTime);
    KeepHoleOnGround();
    if (h.arrowRoot)
      h.arrowRoot->SetRotation(engine::QuatLookRotation(h.direction, engine::Vec3(0, 1, 0)) *
                               engine::QuatFromEuler(arrowRootRotation));
    UpdateHoleShape();
  }
  UpdateTimerGauge(deltaTime);
}

void HoleControlSystem::KeepHoleOnGround() {
  engine::Transform& t = *gameStat->holeTransform;
  const engine::Vec3 p = t.position();
  // The whole disc, not only its centre: the opening never hangs past the ground's edge.
  const engine::Vec2 kept = collect::ClampDiscInsideOutline(engine::Vec2(p.x, p.z), hole().radius, fieldOutline_);
  if (kept.x != p.x || kept.y != p.z) t.SetPosition(engine::Vec3(kept.x, p.y, kept.y));
}

void HoleControlSystem::SetHole2DPoint() {
  const std::vector<engine::Vec2> unit = collect::UnitHoleOutline(hole().segmentCount);
  gameStat->hole2DCollider->SetPath(0, unit);
}

void HoleControlSystem::UpdateHoleShape() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = costs_ ? Clock::now() : Clock::time_point{};
  const engine::Vec3 p = gameStat->holeTransform->position();
  hole2DTransform->SetPosition(engine::Vec3(p.x, p.z, 0.0f));
  UpdateHole2D();
  Update3DGroundCollider();
  if (costs_) costs_->OnGroundRebuilt(std::chrono::duration<double>(Clock::now() - start).count());
}

void HoleControlSystem::UpdateHole2D() {
  const engine::Vec3 c = hole2DTransform->position();
  collect::HolePath(gameStat->hole2DCollider->GetPath(0), engine::Vec2(c.x, c.y), hole().radius,
                    scaleDivisor, pointPositions);
  engine::PolygonCollider2D& ground = *gameStat->ground2DCollider;
  ground.SetPathCount(2);
  ground.SetPath(1, pointPositions);
}

void HoleControlSystem::Update3DGroundCollider() {
  // Built into the mesh released by the swap before (nothing points at it any more), so that
  // after the first two builds the rebuild reuses the arrays' memory.
  std::unique_ptr<engine::Mesh> built = std::move(spareMesh_);
  if (!built) built = std::make_unique<engine::Mesh>();
  if (!gameStat->ground2DCollider->CreateMesh(*built, true, true)) {
    spareMesh_ = std::move(built);
    return;  // the shape could not be triangulated: keep the last good ground
  }
  engine::MeshCollider& ground = *gameStat->groundMeshCollider;
  ground.SetSharedMesh(built.get());
  // The ground is drawn from the same mesh, so the opening shows where the figures fall.
  if (auto* filter = ground.sceneObject()->GetBehaviour<engine::MeshFilter>())
    filter->SetSharedMesh(built.get());
  // The mesh in use before is given up only now, after the swap, and waits to be rebuilt.
  spareMesh_ = std::move(generateMesh);
  generateMesh = std::move(built);
}
