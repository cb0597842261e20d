// Fighter templates' physics and entity parts.
#include "game/battle/fighter_parts.hpp"

#include "engine/animation/animation_controller.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/battle/collision_handler.hpp"
#include "game/ecs/entity_component.hpp"

// Builds a fighter in two steps: the first returns the rigidbody and contact handler it adds, and
// the second stores those pointers in the movement and combat components, so it must run second.
FighterBody AddFighterBody(engine::SceneObject& object, float radius, float height) {
  FighterBody parts;
  parts.body = object.AddBehaviour<engine::Rigidbody>();
  // Contacts cannot tip the figure; while steering, CharacterMovementSystem turns rootTransform
  // instead.
  parts.body->SetFreezeRotation(true, true, true);
  auto* capsule = object.AddBehaviour<engine::CapsuleCollider>();
  capsule->SetRadius(radius);
  capsule->SetHeight(height);
  // Half the height puts the capsule's foot at the origin: height 2 gives centre y 1, spanning 0
  // to 2.
  capsule->SetCenter(engine::Vec3(0.0f, 0.5f * height, 0.0f));
  parts.handler = object.AddBehaviour<CollisionHandler>();
  return parts;
}

Mallow::EntityComponent* AddFighterEntity(engine::SceneObject& object, const FighterBody& body,
                                          engine::AnimationController& animator, const FighterStats& stats) {
  auto* entity = object.AddBehaviour<Mallow::EntityComponent>();
  auto* character = entity->Add<CharacterComponent>();
  character->characterType = stats.type;
  character->damage = stats.damage;
  // Only the maximum is set here; currentHP keeps its default of 0.
  character->maxHP = stats.maxHP;
  character->collisionHandler = body.handler;
  auto* movement = entity->Add<CharacterMovementComponent>();
  movement->rootTransform = &animator.transform();
  movement->animator = &animator;
  movement->rb = body.body;
  movement->movementSpeed = stats.speed;
  return entity;
}
