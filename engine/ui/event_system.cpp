// EventSystem: pointers from the input service to hits, pointer-over answers and button bindings.
#include "engine/ui/event_system.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

EventSystem::EventSystem(Runtime& runtime) : runtime_(runtime) { runtime_.SetService<EventSystem>(this); }

EventSystem::~EventSystem() {
  if (runtime_.GetService<EventSystem>() == this) runtime_.SetService<EventSystem>(nullptr);
}

EventSystem* EventSystem::current() {
  Runtime* rt = Runtime::CurrentOrNull();
  return rt ? rt->GetService<EventSystem>() : nullptr;
}

void EventSystem::Install(FrameLoop& loop) {
  loop.AddHook(FrameStage::UI, [this](float) { Process(); });
}

Button* ButtonFor(const Graphic* hit) {
  for (SceneObject* o = hit ? hit->sceneObject() : nullptr; o; o = o->parent())
    for (const auto& b : o->behaviours())
      if (auto* button = dynamic_cast<Button*>(b.get()); button && button->isActiveAndEnabled()) return button;
  return nullptr;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back(Pointer{id, Vec2(0.0f), nullptr, false, nullptr, false});
  return pointers_.back();
}

const EventSystem::Pointer* EventSystem::Find(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

Graphic* EventSystem::Hit(const Vec2& p) {
  if (walkStale_) {
    walk_.Run(runtime_);
    walkStale_ = false;
  }
  const UiItem* item = walk_.Raycast(p);
  return item ? item->graphic : nullptr;
}

Graphic* EventSystem::RaycastAt(const Vec2& screenPx) {
  walkStale_ = true;
  return Hit(screenPx);
}

void EventSystem::Press(Pointer& p) {
  p.pressed = nullptr;
  Button* b = ButtonFor(p.hit);
  if (!b || !b->IsInteractable()) return;
  p.pressed = b;
  b->pressCount_ += 1;
  walkStale_ = true;
  b->onPress();
}

void EventSystem::Release(Pointer& p, bool allowClick) {
  Button* b = p.pressed;
  p.pressed = nullptr;
  if (!b) return;
  b->pressCount_ = std::max(0, b->pressCount_ - 1);
  if (!b->IsInteractable()) return;
  // Over the same button when it went up: decided before the bindings change anything.
  const bool over = allowClick && ButtonFor(p.hit) == b;
  walkStale_ = true;
  b->onRelease();
  // A release binding may have turned the button off; a forgotten button is no longer pressed
  // by anyone, so check it is still there to be clicked.
  if (over && b->IsInteractable()) b->onClick();
}

void EventSystem::Process() {
  walkStale_ = true;
  for (Pointer& p : pointers_) p.seen = false;
  const Input* input = runtime_.GetService<Input>();
  if (input) {
    for (int i = 0; i < input->touchCount(); ++i) {
      const Touch t = input->GetTouch(i);  // a copy: bindings may feed the input meanwhile
      Pointer& p = PointerFor(t.fingerId);
      p.seen = true;
      p.position = t.position;
      p.hit = Hit(t.position);
      p.over = p.hit != nullptr;
      if (t.phase == TouchPhase::Began) Press(p);
      else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
        Release(p, t.phase == TouchPhase::Ended);
    }
    Pointer& mouse = PointerFor(kMousePointerId);
    mouse.seen = true;
    mouse.position = Vec2(input->mousePosition());
    mouse.hit = Hit(mouse.position);
    mouse.over = mouse.hit != nullptr;
    if (input->GetMouseButtonDown(0)) Press(mouse);
    if (input->GetMouseButtonUp(0)) Release(mouse, true);
  }
  // Touches that are gone: let go of what they held, without a click.
  for (Pointer& p : pointers_)
    if (!p.seen) {
      p.hit = nullptr;
      Release(p, false);
    }
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return !p.seen; }),
                  pointers_.end());
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const Pointer* p = Find(pointerId);
  return p && p->over;
}

void EventSystem::Forget(Button* button) {
  for (Pointer& p : pointers_)
    if (p.pressed == button) p.pressed = nullptr;
  if (button) button->pressCount_ = 0;
}

}  // namespace engine
