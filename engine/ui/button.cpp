// Button: interactable state, tint, and letting the event system forget it when it goes away.
#include "engine/ui/button.hpp"

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

namespace {
// The button's own run; the current one once its object is detached (a detach disables it after
// the object has left its scene).
void ForgetPresses(Button* b) {
  Runtime* rt = b->runtime();
  if (!rt) rt = Runtime::CurrentOrNull();
  if (EventSystem* es = rt ? rt->GetService<EventSystem>() : nullptr) es->Forget(b);
}
}  // namespace

Button::Button(const Button& other)
    : Behaviour<Button>(other), interactable(other.interactable), targetGraphic(other.targetGraphic), colors(other.colors) {}

Button::~Button() { ForgetPresses(this); }

void Button::Awake() {
  if (!targetGraphic && sceneObject()) targetGraphic = sceneObject()->GetBehaviour<Graphic>();
}

void Button::OnDisable() { ForgetPresses(this); }

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(sceneObject()).interactable;
}

Vec4 Button::StateTint(bool groupsInteractable) const {
  if (!interactable || !groupsInteractable) return colors.disabledColor;
  if (pressCount_ > 0 && isActiveAndEnabled()) return colors.pressedColor;
  return colors.normalColor;
}

void Button::OnCloned(const CloneMap& map) { map.Remap(targetGraphic); }

}  // namespace engine
