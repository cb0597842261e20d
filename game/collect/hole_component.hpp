// The hole's data: its polygon, size and steering state, its timer displays and its trigger.
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game/ecs/behaviour_ref.hpp"
#include "game/ecs/component.hpp"

namespace engine {
class Image;
class Text;
class Collider;
}  // namespace engine

class HoleComponent final : public Mallow::Component<HoleComponent> {
 public:
  int segmentCount = 0;                       // corners of the hole's polygon (authored)
  float radius = 0.0f;                        // world units (computed from the hole data)
  float speedPerDragScale = 0.2f;             // speed fraction per pixel of drag (authored)
  float currentSpeed = 0.0f;                  // world units per second while steering
  engine::Vec3 direction{0.0f};               // unit steering direction on the ground (y = 0)
  engine::Transform* arrowRoot = nullptr;     // the direction arrow (authored)
  Mallow::BehaviourRef<engine::Image> getGauge;        // growth gauge (authored)
  engine::SceneObject* timerRoot = nullptr;   // parent of the timer display (authored)
  Mallow::BehaviourRef<engine::Text> countDownText;    // remaining time as text (authored)
  Mallow::BehaviourRef<engine::Image> countDownImage;  // remaining time as a gauge (authored)
  float collectPeriod = 0.0f;                 // seconds of collect phase (computed)
  float pointMagnification = 1.0f;            // factor applied to each received point
  Mallow::BehaviourRef<engine::Collider> collider;     // the hole's trigger (authored)

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(arrowRoot);
    getGauge.Remap(map);
    map.Remap(timerRoot);
    countDownText.Remap(map);
    countDownImage.Remap(map);
    collider.Remap(map);
  }
};
