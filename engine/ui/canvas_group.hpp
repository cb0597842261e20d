// Settings for a whole UI subtree: alpha multiplies everything drawn below it; interactable and
// blocksRaycasts turn its buttons and its pointer catching off. Groups nest (alphas multiply,
// the flags combine with "and") unless ignoreParentGroups starts afresh.
#pragma once

#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class SceneObject;

class CanvasGroup final : public Behaviour<CanvasGroup> {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// The combined effect of the enabled groups on `object` and its ancestors.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject* object);
// One step down the tree: `parent` combined with the groups on `object` itself.
GroupState CombineGroups(const GroupState& parent, const SceneObject& object);

}  // namespace engine
