// The stage's two replaceable spawn hooks. The entity pool assigns its own pooled spawn to
// onSpawnEntityFromPool; callers never know which one runs. Neither announces the entity: the
// caller raises onSpawnedEntity when the entity is set up.
#pragma once

#include <functional>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Mallow {

class Entity;
class EntityComponent;

class GameFunction {
 public:
  using SpawnEntity = std::function<Entity*(const EntityComponent* prefab)>;
  using SpawnGameObject = std::function<engine::SceneObject*(const engine::SceneObject* prefab, engine::Transform* parent)>;

  // Installs the two defaults.
  GameFunction();

  SpawnEntity onSpawnEntityFromPool;
  SpawnGameObject onSpawnGameObjectFromPool;

  // A copy of the template at the root of the active scene, made an entity (ToEntity on the
  // copy's counterpart of `prefab`). Null when there is no active scene to hold the copy.
  static Entity* DefaultSpawnEntity(const EntityComponent* prefab);
  // A copy of the template under `parent` (at the active scene's root when it is null).
  static engine::SceneObject* DefaultSpawnGameObject(const engine::SceneObject* prefab, engine::Transform* parent);
};

}  // namespace Mallow
