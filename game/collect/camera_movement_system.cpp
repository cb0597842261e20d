// The camera's follow, zoom-out easing and attack-phase mount.
#include "game/collect/camera_movement_system.hpp"

#include "engine/render/camera.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/singleton.hpp"

namespace {
// Read afresh from the save data at each call, so a level stored there is picked up without being
// passed along.
int SavedScaleLevel() { return Mallow::Singleton::instance->saveData.scaleLevel; }
}  // namespace

void CameraMovementSystem::SetupEvents() {
  Subscribe(gameEvent->onGameStarted, [this] { OnGameStarted(); });
  Subscribe(gameEvent->onStartEnding, [this] { OnStartEnding(); });
  Subscribe(gameEvent->onHoleScaleLevelUp, [this] { OnHoleLevelUp(); });
}

void CameraMovementSystem::OnGameStarted() {
  currentLevel = SavedScaleLevel();
  cameraTransform = &gameStat->mainCamera->transform();
  cameraDiff = cameraTransform->position();
  const float length = glm::length(cameraDiff);
  // Scaled to length 2: a start position of (0, 6, 8) has length 10 and gives (0, 1.2, 1.6), so
  // level 3 backs off 6 units. The length test avoids dividing by zero at the origin.
  direction = length > 0.00001f ? 2.0f * cameraDiff / length : engine::Vec3(0.0f);
  // A saved level applies at once; only later changes are eased.
  zoomOutOffset = direction * static_cast<float>(currentLevel);
  FollowHole();
}

void CameraMovementSystem::OnHoleLevelUp() {
  zoomOutTimeCount = 0.0f;
  currentLevel = SavedScaleLevel();
}

void CameraMovementSystem::OnUpdate(float deltaTime) {
  if (gameStat->currentPhase != Mallow::GamePhase::Collect) return;
  ZoomOutCameraPosition(deltaTime);
  FollowHole();
}

void CameraMovementSystem::ZoomOutCameraPosition(float deltaTime) {
  const float t = engine::Clamp01(zoomOutTimeCount / zoomOutPeriod);
  // Each frame closes the share t of the gap still left: none at t = 0, half at 0.5, all of it at
  // 1.
  zoomOutOffset += (direction * static_cast<float>(currentLevel) - zoomOutOffset) * t;
  if (zoomOutTimeCount < zoomOutPeriod) {
    zoomOutTimeCount += deltaTime;
  } else {
    // Reached with t at 1, so the offset is on target before a new window starts.
    zoomOutTimeCount = 0.0f;
    currentLevel = SavedScaleLevel();
  }
}

void CameraMovementSystem::OnStartEnding() {
  // Parented first, so the zero position and identity rotation are relative to the mount.
  cameraTransform->SetParent(gameStat->attackPhaseCameraTransform, true);
  cameraTransform->SetLocalPosition(engine::Vec3(0.0f));
  cameraTransform->SetLocalRotation(engine::QuatIdentity());
}

void CameraMovementSystem::FollowHole() {
  // The transform stays null until OnGameStarted, and updates can come earlier.
  if (!cameraTransform) return;
  const engine::Vec3 hole = gameStat->holeComponent->owner->transform->position();
  cameraTransform->SetPosition(hole + cameraDiff + zoomOutOffset);
}
