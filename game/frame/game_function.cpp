// The default spawn hooks: plain template copies.
#include "game/frame/game_function.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity_component.hpp"

namespace Mallow {

GameFunction::GameFunction()
    : onSpawnEntityFromPool(&GameFunction::DefaultSpawnEntity),
      onSpawnGameObjectFromPool(&GameFunction::DefaultSpawnGameObject) {}

namespace {

// A copy of the template at the root of the active scene, active or not, made an entity.
Entity* CopyEntity(const EntityComponent* prefab, bool active) {
  if (!prefab) {
    engine::log::Error("GameFunction: asked to copy a template that is missing; nothing is spawned");
    return nullptr;
  }
  const engine::SceneObject* original = prefab->sceneObject();
  engine::SceneObject* copy = active ? engine::Instantiate(*original) : engine::InstantiateInactive(*original);
  if (!copy) return nullptr;
  // The copy's counterpart of `prefab`: the behaviour at the same place among the object's
  // entity components (a template normally carries one).
  const std::vector<EntityComponent*> originals = original->GetBehaviours<EntityComponent>();
  const std::vector<EntityComponent*> copies = copy->GetBehaviours<EntityComponent>();
  const auto at = std::find(originals.begin(), originals.end(), prefab) - originals.begin();
  if (at >= static_cast<std::ptrdiff_t>(copies.size())) return nullptr;
  return copies[static_cast<std::size_t>(at)]->ToEntity();
}

}  // namespace

Entity* GameFunction::DefaultSpawnEntity(const EntityComponent* prefab) { return CopyEntity(prefab, true); }

Entity* GameFunction::InactiveEntityCopy(const EntityComponent* prefab) { return CopyEntity(prefab, false); }

engine::SceneObject* GameFunction::DefaultSpawnGameObject(const engine::SceneObject* prefab, engine::Transform* parent) {
  return engine::Instantiate(*prefab, parent ? parent->sceneObject() : nullptr);
}

}  // namespace Mallow
