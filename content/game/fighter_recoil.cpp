// Springing back from an opposing fighter.
#include "content/game/fighter_recoil.hpp"

#include "engine/core/time.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"

namespace content::game {

void FighterRecoil::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.sceneObject) return;
  const auto* other = collision.sceneObject->GetBehaviour<FighterRecoil>();
  if (!other || other->playerSide == playerSide) return;
  // Straight back toward its own side: springing sideways would let an enemy slip round a front.
  away_ = engine::Vec3(0.0f, 0.0f, playerSide ? -1.0f : 1.0f);
  left_ = duration;
  if (!running_) StartRoutine(SpringBack());
}

engine::Routine FighterRecoil::SpringBack() {
  running_ = true;
  while (left_ > 0.0f) {
    co_await engine::NextFrame{};
    left_ -= time().deltaTime;
    if (!body) continue;
    const engine::Vec3 v = body->velocity();
    body->SetVelocity(engine::Vec3(away_.x * speed, v.y, away_.z * speed));
  }
  running_ = false;
}

}  // namespace content::game
