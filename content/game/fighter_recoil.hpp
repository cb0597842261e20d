// Fighters spring back from a figure of the other side that they run into, for a moment, so
// that two fighters pushing at each other part and meet again: every meeting is a new contact,
// and a new exchange of blows, instead of one long push.
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/routine.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Rigidbody;
}

namespace content::game {

class FighterRecoil : public engine::Behaviour<FighterRecoil> {
 public:
  engine::Rigidbody* body = nullptr;
  bool playerSide = true;  // the template's side
  float duration = 0.18f;  // seconds of springing back
  float speed = 3.5f;      // world units per second while springing back

  void OnEnable() override { left_ = 0.0f; }
  void OnCollisionEnter(const engine::Collision& collision) override;
  // A copy has no routine of its own yet, whatever its original was doing: without this, a copy
  // made while its original sprang back would never spring back, and two fighters could push at
  // each other for good, one contact and no more blows.
  void OnCloned(const engine::CloneMap& map) override {
    map.Remap(body);
    running_ = false;
    left_ = 0.0f;
  }

 private:
  // Frames of the routine stage, which comes after every update: for the moment of the recoil
  // its velocity wins over the steering the game's movement pass set in that frame.
  engine::Routine SpringBack();

  float left_ = 0.0f;
  bool running_ = false;
  engine::Vec3 away_{0.0f};
};

}  // namespace content::game
