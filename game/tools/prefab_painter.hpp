// The settings of the authoring tool's placement tool: the template it places, its grid, and the
// copies it has placed. The program gives it no behaviour.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class SceneObject;
}

namespace Mallow {

class PrefabPainter : public engine::Behaviour<PrefabPainter> {
 public:
  engine::Vec3 gridSize{0.2f, 0.2f, 0.2f};      // the placement grid's cell size
  engine::SceneObject* prefab = nullptr;        // authored: the template placed
  std::vector<engine::SceneObject*> cachedPrefab;  // the copies placed

  void OnCloned(const engine::CloneMap& map) override {
    map.Remap(prefab);
    for (engine::SceneObject*& placed : cachedPrefab) map.Remap(placed);
  }
};

}  // namespace Mallow
