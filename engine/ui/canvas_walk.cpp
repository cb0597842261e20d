// CanvasWalk: layout, draw list, tints and the pointer raycast.
#include "engine/ui/canvas_walk.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void CanvasWalk::Run() {
  canvases_.clear();
  items_.clear();
  buttons_.clear();
  for (Canvas* c : Canvas::liveCanvases()) {
    const SceneObject* parent = c->sceneObject()->parent();
    if (parent && parent->GetBehaviourInParent<Canvas>()) continue;  // laid out by the outer one
    canvases_.push_back(c);
  }
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases_) {
    c->PlaceSelf();
    Visit(*c->sceneObject(), GroupState{}, c, true);
  }
  for (const UiItem& it : items_) it.graphic->SetTint(Vec4(1.0f));
  for (const ButtonState& b : buttons_)
    if (b.button->targetGraphic) b.button->targetGraphic->SetTint(b.button->StateTint(b.groupsInteractable));
}

void CanvasWalk::Visit(SceneObject& object, const GroupState& parent, Canvas* canvas, bool isRoot) {
  const GroupState state = CombineGroups(parent, object);
  RectTransform* rt = isRoot ? nullptr : object.GetBehaviour<RectTransform>();
  if (rt) rt->Apply();
  for (const auto& b : object.behaviours()) {
    if (auto* g = dynamic_cast<Graphic*>(b.get())) {
      if (rt && g->isActiveAndEnabled()) items_.push_back(UiItem{g, rt, canvas, state.alpha, state.blocksRaycasts});
    } else if (auto* button = dynamic_cast<Button*>(b.get())) {
      buttons_.push_back(ButtonState{button, state.interactable});
    }
  }
  for (const auto& child : object.children())
    if (child->activeSelf()) Visit(*child, state, canvas, false);
}

bool RectContainsScreenPoint(RectTransform& rect, const Vec2& p) {
  const Rect r = rect.rect();
  const Mat4& m = rect.transform().localToWorldMatrix();
  const bool axisAligned = m[0][1] == 0.0f && m[1][0] == 0.0f;
  if (axisAligned) {
    if (m[0][0] <= 0.0f || m[1][1] <= 0.0f) return false;  // scaled to nothing (or mirrored)
    const float x = (p.x - m[3][0]) / m[0][0], y = (p.y - m[3][1]) / m[1][1];
    return r.Contains(x, y);
  }
  const float det = glm::determinant(Mat3(m));
  if (std::fabs(det) < 1e-12f) return false;
  const Vec4 local = glm::inverse(m) * Vec4(p, 0.0f, 1.0f);
  return r.Contains(local.x, local.y);
}

const UiItem* CanvasWalk::Raycast(const Vec2& screenPx) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!it->blocksRaycasts || !it->graphic->raycastTarget) continue;
    if (RectContainsScreenPoint(*it->rect, screenPx)) return &*it;
  }
  return nullptr;
}

}  // namespace engine
