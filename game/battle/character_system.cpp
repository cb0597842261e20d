// A contact names the other party's scene object; its entity, if it has one, is attacked.
#include "game/battle/character_system.hpp"

#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/game_event.hpp"

namespace {

// The entity of a scene object, or null when it carries none (ground, walls, scenery).
Mallow::Entity* EntityOf(const engine::SceneObject* object) {
  if (!object) return nullptr;
  auto* component = object->GetBehaviour<Mallow::EntityComponent>();
  return component ? component->owner : nullptr;
}

}  // namespace

void CharacterSystem::SetupEvents() {
  Subscribe(gameEvent->onCollisionEntity, [this](Mallow::Entity* entity, const engine::Collision& collision) {
    OnCollisionEntity(entity, collision);
  });
}

void CharacterSystem::OnCollisionEntity(Mallow::Entity* entity, const engine::Collision& collision) {
  // The other party is the body that was hit: the rigidbody's object when the collider sits on
  // a child of it, else the collider's own object.
  Mallow::Entity* other = collision.rigidbody ? EntityOf(collision.rigidbody->sceneObject()) : nullptr;
  if (!other) other = EntityOf(collision.sceneObject);
  if (!other) return;
  gameEvent->onAttackHitted(entity, other);
}
