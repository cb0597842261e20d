// Canvas groups: how the groups on a path combine.
#include "engine/ui/canvas_group.hpp"

#include "engine/scene/scene_object.hpp"

namespace engine {

GroupState CombineGroups(const GroupState& parent, const SceneObject& object) {
  GroupState s = parent;
  for (const auto& b : object.behaviours()) {
    const auto* g = dynamic_cast<const CanvasGroup*>(b.get());
    if (!g || !g->enabled()) continue;
    if (g->ignoreParentGroups) s = GroupState{};
    s.alpha *= Clamp01(g->alpha);
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  return s;
}

GroupState GroupStateOf(const SceneObject* object) {
  // Collect the path, then combine from the top, so ignoreParentGroups cuts off what lies above.
  const SceneObject* path[64];
  int n = 0;
  for (const SceneObject* o = object; o && n < 64; o = o->parent()) path[n++] = o;
  GroupState s;
  for (int i = n - 1; i >= 0; --i) s = CombineGroups(s, *path[i]);
  return s;
}

}  // namespace engine
