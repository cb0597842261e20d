// The root behaviour of a level template: the level's enemy kinds and the entities placed in
// it. A copy of the template refers to its own entities.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/shared_types.hpp"

class Level : public engine::Behaviour<Level> {
 public:
  std::vector<Mallow::CharacterType> enemyTypes;         // the enemy figures, in order
  std::vector<Mallow::EntityComponent*> levelEntities;  // announced when the stage is set up
  // A level whose figures are made when a stage plays it, one figure at a time: buildFigure(l, i)
  // makes figure i (of figureCount) a child of l's object and files its entity in
  // l.levelEntities. Built into the copy in play, a figure wakes as it is added, as it would in
  // a copy of a whole template. Null once every figure is built, or for a level made whole up
  // front. A copy takes it along, with the count built so far.
  std::function<void(Level&, std::size_t index)> buildFigure;
  std::size_t figureCount = 0;
  std::size_t figuresBuilt = 0;

  // Builds up to `count` more figures into this level; true once every figure is built (at once
  // for a level made whole).
  bool BuildFigures(std::size_t count) {
    while (buildFigure && count > 0 && figuresBuilt < figureCount) {
      buildFigure(*this, figuresBuilt++);
      --count;
    }
    if (figuresBuilt >= figureCount) buildFigure = nullptr;
    return !buildFigure;
  }
  // Builds every figure not built yet.
  void EnsureBuilt() { BuildFigures(std::numeric_limits<std::size_t>::max()); }

  void OnCloned(const engine::CloneMap& map) override {
    for (Mallow::EntityComponent*& e : levelEntities) map.Remap(e);
  }
};
