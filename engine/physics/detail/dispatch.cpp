// Delivering the step's contact reports to the scene behaviours of both colliders' objects.
#include <string>

#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/fault.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine::physics_detail {

namespace {

Collision MakeCollision(const ContactEvent& e, bool selfIsA) {
  Collider* self = selfIsA ? e.a : e.b;
  Collider* other = selfIsA ? e.b : e.a;
  Collision c;
  c.collider = other;
  c.sceneObject = other->sceneObject();
  c.rigidbody = other->attachedRigidbody();
  c.contactCount = e.count;
  for (int i = 0; i < e.count; ++i) {
    const TrackedPoint& p = e.points[static_cast<std::size_t>(i)];
    ContactPoint& cp = c.contacts[static_cast<std::size_t>(i)];
    cp.point = (p.onA + p.onB) * 0.5f;
    cp.normal = selfIsA ? p.normalOnB : -p.normalOnB;
    cp.separation = p.distance;
    cp.thisCollider = self;
    cp.otherCollider = other;
  }
  return c;
}

}  // namespace

void WorldImpl::Dispatch() {
  // Both colliders must still be in the world at every single call: a handler may disable or
  // deactivate either party, and then nothing more is said about it.
  auto live = [this](Collider* c, std::uint32_t id) {
    auto it = byId.find(id);
    return it != byId.end() && it->second == c;
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ContactEvent e = events[i];
    auto alive = [&] { return live(e.a, e.idA) && live(e.b, e.idB); };
    for (int side = 0; side < 2; ++side) {
      if (!alive()) break;
      const bool selfIsA = side == 0;
      Collider* self = selfIsA ? e.a : e.b;
      Collider* other = selfIsA ? e.b : e.a;
      Collision collision;
      if (e.type == ContactEventType::CollisionEnter) collision = MakeCollision(e, selfIsA);
      // The collider's own object, then the rigidbody's object if that is another one.
      SceneObject* targets[2] = {self->sceneObject(), nullptr};
      if (Rigidbody* r = self->attachedRigidbody(); r && r->sceneObject() != targets[0])
        targets[1] = r->sceneObject();
      for (SceneObject* target : targets) {
        if (!target) continue;
        for (std::size_t k = 0; k < target->behaviours().size(); ++k) {
          if (!alive()) break;
          SceneBehaviour* b = target->behaviours()[k].get();
          if (!b->isActiveAndEnabled()) continue;
          switch (e.type) {
            case ContactEventType::TriggerEnter:
              fault::Guard(*b, "OnTriggerEnter", [&] { b->OnTriggerEnter(*other); });
              break;
            case ContactEventType::TriggerExit:
              fault::Guard(*b, "OnTriggerExit", [&] { b->OnTriggerExit(*other); });
              break;
            case ContactEventType::CollisionEnter:
              fault::Guard(*b, "OnCollisionEnter", [&] { b->OnCollisionEnter(collision); });
              break;
          }
        }
      }
    }
  }
  events.clear();
}

}  // namespace engine::physics_detail
