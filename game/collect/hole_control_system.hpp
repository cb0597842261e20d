// The hole: joystick steering from the touch-down point, growth as figures fall in and shrinking
// as they leave, the collect countdown, and the opening cut into the ground under it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "game/collect/hole_data.hpp"
#include "game/frame/game_system.hpp"

namespace Mallow {
class FrameCostObserver;
}  // namespace Mallow

class HoleComponent;

class HoleControlSystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  // Steering.
  bool isTouching = false;
  engine::Vec3 touchStartPos{0.0f};                 // screen position of the last touch-down
  engine::Vec3 arrowRootRotation{90.0f, 0.0f, 0.0f};  // the arrow's local turn, Euler degrees
  // Growth and countdown.
  float getItem = 0.0f;       // growth points toward the next size
  float maxItem = 0.0f;       // growth points the next size needs
  int intervelItem = 10;      // growth points per size step
  float timeLimitCount = 0.0f;  // seconds of collect phase elapsed
  // The opening in the ground.
  std::unique_ptr<engine::Mesh> generateMesh;   // the ground mesh built last (owned here)
  std::vector<engine::Vec2> pointPositions;     // the hole path written last
  engine::Transform* hole2DTransform = nullptr;
  float scaleDivisor = 200.0f;
  const HoleData* holeData = nullptr;

  HoleControlSystem();
  ~HoleControlSystem() override;

  void SetupEvents() override;
  void OnUpdate(float deltaTime) override;

  void OnGameStarted();
  void OnOneTouchBegan(const engine::Vec3& touchPos);
  void OnOneTouchMoved(const engine::Vec3& touchPos);
  void OnOneTouchEnded(const engine::Vec3& touchPos);

  // Size, point factor and countdown from the save record's levels.
  void UpdateHoleScale();
  void UpdateHolePointMagnification();
  void UpdateTimerText(float time);
  void UpdateTimerGauge(float deltaTime);
  void OnHoleScaleLevelUp();
  void OnHolePointLevelUp();
  void OnTimerLevelUp();
  void OnGetPoint(int point);
  void OnLostPoint(int point);
  void OnStartEnding();

  // The opening: the unit outline at game start; the path and the ground mesh after a move.
  void SetHole2DPoint();
  void UpdateHoleShape();
  void UpdateHole2D();
  void Update3DGroundCollider();

 private:
  bool CollectRunning() const;
  HoleComponent& hole() const;
  void KeepHoleOnGround();

  std::vector<engine::Vec2> fieldOutline_;  // the ground's outline in world x, z: where the hole may go
  std::unique_ptr<engine::Mesh> spareMesh_;  // the ground mesh given up at the last swap, rebuilt next
  Mallow::FrameCostObserver* costs_ = nullptr;  // the run's, found at SetupEvents (--bench)
};
