// TouchSystem: the per-frame gesture step and its events.
#include "game/services/touch_system.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/ui/event_system.hpp"
#include "game/events/game_event.hpp"
#include "game/services/multi_platform_touch_utils.hpp"

namespace Mallow {

// Runs one gesture step per frame. OnUpdate reads the first finger, raises the event for its
// phase, then measures its movement for checkLongTouch and, when two fingers are down, lets
// UpdateSecondFinger work out the pinch. These steps share info, touchPos and deltaPos, so they
// depend on running in that order, and the previous positions are stored last because the deltas
// and the pinch compare against them. isHit and getHitInfo stand apart from the frame step and
// cast a ray when a derived class asks.
void TouchSystem::SetupEvents() {
  Subscribe(gameEvent->onEnableTounch, [this](bool enable) { OnEnableTouch(enable); });
}

void TouchSystem::OnEnableTouch(bool _enable) { isEnabled = _enable; }

void TouchSystem::OnUpdate(float deltaTime) {
  if (!isEnabled) return;
  // Cleared before the return for no touch, so a pinch does not linger after the fingers are
  // lifted.
  PinchDelta = 0.0f;

  // The window keeps running while no finger is down, since the gap between two taps is what it
  // measures.
  if (isDoubleTapCheck) {
    doubleTapCheckSec += deltaTime;
    if (doubleTapCheckSec >= DoubleTapSecond) isDoubleTapCheck = false;
  }

  // The run's input and UI, looked up once a frame.
  const engine::Input* input = runtime ? runtime->GetService<engine::Input>() : nullptr;
  const int count = MultiPlatformTouchUtils::touchCount(input);
  if (count == 0) return;
  const engine::EventSystem* ui = runtime->GetService<engine::EventSystem>();

  info = MultiPlatformTouchUtils::GetTouchWithGUI(input, ui, 0);
  touchPos = MultiPlatformTouchUtils::GetTouchPosition(input, 0);

  if (info == TouchInfo::Began) {
    OnOneTouchBegan(touchPos);
    // The first touch opens the window and a second one inside it closes it again. With touches at
    // 0, 0.2 and 0.25 s the second is a double tap, and the third only opens a new window.
    if (!isDoubleTapCheck) {
      doubleTapCheckSec = 0.0f;
      isDoubleTapCheck = true;
    } else if (doubleTapCheckSec < DoubleTapSecond) {
      isDoubleTapCheck = false;
      OnDoubleTap(touchPos);
    }
  }
  // Began was handled above, and a masked touch (None) raises nothing.
  switch (info) {
    case TouchInfo::Moved: OnOneTouchMoved(touchPos); break;
    case TouchInfo::Stationary: OnOneTouchStayed(touchPos); break;
    case TouchInfo::Ended: OnOneTouchEnded(touchPos); break;
    case TouchInfo::Canceled: OnOneTouchCanceled(touchPos); break;
    default: break;
  }
  // Zero except while moving, so the jump from the last finger's position to a new touch does not
  // count as movement. checkLongTouch reads it next.
  deltaPos = info == TouchInfo::Moved ? touchPos - prevTouchPos : engine::Vec3(0.0f);

  checkLongTouch(deltaTime);

  // Only the touch list has a second finger; the mouse never does.
  if (count == 2 && MultiPlatformTouchUtils::usesTouchList(input)) UpdateSecondFinger(input, ui);

  prevTouchPos = touchPos;
  prevTouchPos2 = touchPos2;
}

// Adds up hold time from the frame after Began and fires at most once per touch, because firing
// clears the flag. A masked frame neither adds time nor cancels.
void TouchSystem::checkLongTouch(float deltaTime) {
  if (info == TouchInfo::Began) {
    longTouchCheckSec = 0.0f;
    isLongTouchCheck = true;
    return;
  }
  if (!isLongTouchCheck) return;
  if (info == TouchInfo::Ended || info == TouchInfo::Canceled) {
    isLongTouchCheck = false;
    return;
  }
  const float m = glm::length(deltaPos);
  // The limit is per frame, not for the whole hold: a finger creeping 2 px every frame still
  // becomes a long touch, while one frame of 4 px rules it out until the next Began.
  if (m > LongTouchPermitDelta) {
    isLongTouchCheck = false;
    return;
  }
  // A move of exactly the permitted distance neither cancels nor counts.
  if (info == TouchInfo::Stationary || (info == TouchInfo::Moved && m < LongTouchPermitDelta))
    longTouchCheckSec += deltaTime;
  if (longTouchCheckSec > LongTouchSecond) {
    isLongTouchCheck = false;
    OnLongTouchBegin(touchPos);
  }
}

void TouchSystem::UpdateSecondFinger(const engine::Input* input, const engine::EventSystem* ui) {
  info2 = MultiPlatformTouchUtils::GetTouchWithGUI(input, ui, 1);
  touchPos2 = MultiPlatformTouchUtils::GetTouchPosition(input, 1);
  deltaPos2 = info2 == TouchInfo::Moved ? touchPos2 - prevTouchPos2 : engine::Vec3(0.0f);
  // No pinch in the frame a finger lands (nor while one is masked).
  if (info == TouchInfo::None || info == TouchInfo::Began || info2 == TouchInfo::None ||
      info2 == TouchInfo::Began)
    return;
  // Both distances need last frame's positions, which OnUpdate overwrites only after this call.
  // Fingers 100 px apart last frame and 120 px now give a PinchDelta of 20; closing fingers give a
  // negative value.
  betweenMag = glm::distance(touchPos, touchPos2);
  prevBetweenMag = glm::distance(prevTouchPos, prevTouchPos2);
  PinchDelta = betweenMag - prevBetweenMag;
}

namespace {
// Raises a touch event only when someone listens: most of them have no subscriber in the game.
template <class E>
void RaiseIfHeard(const E& event, const engine::Vec3& pos) {
  if (!event.Empty()) event(pos);
}
}  // namespace

void TouchSystem::OnOneTouchBegan(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onOneTouchBegin, pos); }
void TouchSystem::OnOneTouchMoved(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onOneTouchMove, pos); }
void TouchSystem::OnOneTouchStayed(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onOneTouchStayed, pos); }
void TouchSystem::OnOneTouchEnded(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onOneTouchEnded, pos); }
void TouchSystem::OnOneTouchCanceled(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onOneTouchCanceled, pos); }
void TouchSystem::OnDoubleTap(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onDoubleTouch, pos); }
void TouchSystem::OnLongTouchBegin(const engine::Vec3& pos) { RaiseIfHeard(gameEvent->onLongTouchBegin, pos); }

// `hit` is written only on success; a missing runtime, camera or physics world counts as a miss
// and leaves it as it was.
bool TouchSystem::isHit(const engine::Vec3& screenPos, engine::RaycastHit& hit, float dist) const {
  if (!runtime) return false;
  const engine::Camera* camera = engine::Camera::main(*runtime);
  engine::PhysicsWorld* world = runtime->GetService<engine::PhysicsWorld>();
  if (!camera || !world) return false;
  const engine::Ray ray = camera->ScreenPointToRay(screenPos);
  const std::optional<engine::RaycastHit> found = world->Raycast(ray.origin, ray.direction, dist);
  if (!found) return false;
  hit = *found;
  return true;
}

std::pair<bool, engine::SceneObject*> TouchSystem::getHitInfo(const engine::Vec3& screenPos, float dist) const {
  engine::RaycastHit hit;
  if (!isHit(screenPos, hit, dist)) return {false, nullptr};
  return {true, hit.sceneObject()};
}

}  // namespace Mallow
