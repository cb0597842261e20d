// CanvasWalk: layout, draw list, tints and the pointer raycast.
#include "engine/ui/canvas_walk.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

void CanvasWalk::Run(Runtime& runtime) {
  canvases_.clear();
  items_.clear();
  buttons_.clear();
  for (Canvas* c : Canvas::liveCanvases(runtime)) {
    const SceneObject* parent = c->sceneObject()->parent();
    if (parent && parent->GetBehaviourInParent<Canvas>()) continue;  // laid out by the outer one
    canvases_.push_back(c);
  }
  // By sorting order, ties in list order. An insertion sort: a screen has a handful of
  // canvases, and std::stable_sort takes a buffer from the heap on every call.
  for (std::size_t i = 1; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    std::size_t j = i;
    for (; j > 0 && canvases_[j - 1]->sortingOrder > c->sortingOrder; --j) canvases_[j] = canvases_[j - 1];
    canvases_[j] = c;
  }
  for (Canvas* c : canvases_) {
    c->PlaceSelf();
    Visit(*c->sceneObject(), GroupState{}, c, Rect{}, true);
  }
  for (const UiItem& it : items_) it.graphic->SetTint(Vec4(1.0f));
  for (const ButtonState& b : buttons_)
    if (b.button->targetGraphic) b.button->targetGraphic->SetTint(b.button->StateTint(b.groupsInteractable));
}

void CanvasWalk::Visit(SceneObject& object, const GroupState& parent, Canvas* canvas, const Rect& parentArea,
                       bool isRoot) {
  // One pass sorts the object's behaviours; exact type checks first, as most are the UI's own.
  RectTransform* rt = nullptr;
  const Canvas* ownCanvas = nullptr;
  bool hasGroup = false;
  const std::size_t firstItem = items_.size();
  for (const auto& b : object.behaviours()) {
    SceneBehaviour* behaviour = b.get();
    const std::type_info& type = typeid(*behaviour);
    if (type == typeid(RectTransform)) {
      if (!rt && !isRoot) rt = static_cast<RectTransform*>(behaviour);
    } else if (type == typeid(Image) || type == typeid(Text)) {
      items_.push_back(UiItem{static_cast<Graphic*>(behaviour), nullptr, Rect{}, canvas, 0.0f, false});
    } else if (type == typeid(Button)) {
      buttons_.push_back(ButtonState{static_cast<Button*>(behaviour), false});
    } else if (type == typeid(Canvas)) {
      if (!ownCanvas) ownCanvas = static_cast<const Canvas*>(behaviour);
    } else if (type == typeid(CanvasGroup)) {
      hasGroup = true;
    } else if (auto* g = dynamic_cast<Graphic*>(behaviour)) {
      items_.push_back(UiItem{g, nullptr, Rect{}, canvas, 0.0f, false});
    }
  }
  const GroupState state = hasGroup ? CombineGroups(parent, object) : parent;
  // The children's area, as RectTransform::ChildAreaOf has it: this canvas, this rectangle, or
  // (neither) the reference layout.
  Rect area{0.0f, 0.0f, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
  Rect local;
  if (rt) area = local = rt->ApplyIn(parentArea);
  if (ownCanvas) {
    const Vec2 s = ownCanvas->size();
    area = Rect{0.0f, 0.0f, s.x, s.y};
  }
  // A graphic fills its object's rectangle: without one, or disabled, it draws nothing.
  std::size_t kept = firstItem;
  for (std::size_t i = firstItem; i < items_.size(); ++i) {
    if (!rt || !items_[i].graphic->isActiveAndEnabled()) continue;
    items_[kept] = UiItem{items_[i].graphic, rt, local, canvas, state.alpha, state.blocksRaycasts};
    ++kept;
  }
  items_.resize(kept);
  for (auto it = buttons_.rbegin(); it != buttons_.rend() && it->button->sceneObject() == &object; ++it)
    it->groupsInteractable = state.interactable;
  for (const auto& child : object.children())
    if (child->activeSelf()) Visit(*child, state, canvas, area, false);
}

bool RectContainsScreenPoint(const RectTransform& rect, const Rect& r, const Vec2& p) {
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
    if (RectContainsScreenPoint(*it->rect, it->local, screenPx)) return &*it;
  }
  return nullptr;
}

}  // namespace engine
