// The main camera in the collect phase: rides along with the hole at its authored offset and
// backs off along its line from the origin, 2 units per size level, easing in over 0.7 s. For
// the attack phase it moves onto its authored mount.
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/transform.hpp"
#include "game/frame/game_system.hpp"

class CameraMovementSystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  engine::Transform* cameraTransform = nullptr;
  engine::Vec3 cameraDiff{0.0f};      // the camera's offset from the hole: its start position
  engine::Vec3 direction{0.0f};       // the zoom-out step per size level
  engine::Vec3 zoomOutOffset{0.0f};   // the extra offset for the hole's size, eased
  float zoomOutTimeCount = 0.0f;      // seconds into the current easing window
  static constexpr float zoomOutPeriod = 0.7f;
  int currentLevel = 0;               // the size level the offset is heading for

  void SetupEvents() override;
  void OnUpdate(float deltaTime) override;

  void OnGameStarted();
  void OnHoleLevelUp();
  void OnStartEnding();
  void ZoomOutCameraPosition(float deltaTime);

 private:
  void FollowHole();
};
