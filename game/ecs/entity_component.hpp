// The scene behaviour that makes a scene object an entity: it holds the authored list of
// component instances and, after ToEntity(), owns the entity built from them. Copying a
// template copies the list deeply: each component is cloned and its references into the copied
// subtree are remapped, and the copy has no entity yet, so a pooled copy becomes an entity of
// its own.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/ecs/component.hpp"
#include "game/ecs/entity.hpp"

namespace Mallow {

class EntityComponent : public engine::Behaviour<EntityComponent> {
 public:
  EntityComponent() = default;
  EntityComponent(const EntityComponent& other);
  ~EntityComponent() override;

  // The authored components, in list order; none may be null.
  std::vector<std::unique_ptr<IComponent>> components;
  // The entity built from this behaviour; null until ToEntity().
  Entity* owner = nullptr;

  // Appends a component to the authored list and returns it.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    components.push_back(std::move(c));
    return raw;
  }

  // Builds the entity on first use (later calls return the same one, ignoring later changes
  // to the list): its scene object and transform are this behaviour's, each listed component
  // is added in order and gets the entity as owner. The entity is not announced.
  Entity* ToEntity();

  void OnCloned(const engine::CloneMap& map) override;

 private:
  std::unique_ptr<Entity> entity_;
};

}  // namespace Mallow
