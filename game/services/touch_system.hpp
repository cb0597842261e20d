// The game's touch gestures: once per frame, as the first system, reads the first finger (or the
// left mouse button), classifies its phase, recognises a double tap and a long touch, measures a
// two-finger pinch, and raises the single-finger events on the bus. Touches that begin over UI
// are masked (MultiPlatformTouchUtils).
#pragma once

#include <optional>
#include <utility>

#include "engine/core/math.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "game/frame/game_system.hpp"
#include "game/services/touch_info.hpp"

namespace engine {
class EventSystem;
class Input;
class SceneObject;
}

namespace Mallow {

class TouchSystem : public AGameSystem, public IUpdateSystem {
 public:
  static constexpr float DoubleTapSecond = 0.3f;       // the double-tap window
  static constexpr float LongTouchSecond = 0.78f;      // hold time of a long touch
  static constexpr float LongTouchPermitDelta = 3.0f;  // largest per-frame move it tolerates, px

  // Silenced by onEnableTounch(false); nothing in the game raises it.
  bool isEnabled = true;
  // Distance between the two fingers now minus last frame; 0 without a measured pinch.
  float PinchDelta = 0.0f;

  void SetupEvents() override;
  void OnUpdate(float deltaTime) override;
  void OnEnableTouch(bool _enable);

  // What this frame read (for inspection; the gestures go out as events).
  TouchInfo info = TouchInfo::None;
  TouchInfo info2 = TouchInfo::None;
  engine::Vec3 touchPos{0.0f}, touchPos2{0.0f};
  engine::Vec3 prevTouchPos{0.0f}, prevTouchPos2{0.0f};
  engine::Vec3 deltaPos{0.0f}, deltaPos2{0.0f};
  float betweenMag = 0.0f, prevBetweenMag = 0.0f;
  bool isDoubleTapCheck = false;
  float doubleTapCheckSec = 0.0f;
  bool isLongTouchCheck = false;
  float longTouchCheckSec = 0.0f;

 protected:
  // Each raises its event with the position of touch 0.
  void OnOneTouchBegan(const engine::Vec3& pos);
  virtual void OnOneTouchMoved(const engine::Vec3& pos);
  virtual void OnOneTouchStayed(const engine::Vec3& pos);
  virtual void OnOneTouchEnded(const engine::Vec3& pos);
  virtual void OnOneTouchCanceled(const engine::Vec3& pos);
  virtual void OnDoubleTap(const engine::Vec3& pos);
  virtual void OnLongTouchBegin(const engine::Vec3& pos);

  // A ray from the main camera through the screen point, up to `dist`, against the 3D colliders:
  // (true, the scene object hit) or (false, null).
  std::pair<bool, engine::SceneObject*> getHitInfo(const engine::Vec3& touchPos, float dist) const;
  // The same ray; the hit's details go to `hit`.
  bool isHit(const engine::Vec3& touchPos, engine::RaycastHit& hit, float dist) const;

 private:
  void checkLongTouch(float deltaTime);
  void UpdateSecondFinger(const engine::Input* input, const engine::EventSystem* ui);
};

}  // namespace Mallow
