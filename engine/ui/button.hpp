// A button: press, release and click bindings, run by the EventSystem when a pointer goes down
// on it, goes up again, and goes up over it. A button that is not interactable (its own flag or
// a canvas group's), disabled or inactive runs none of them.
//
// Its target graphic is tinted by state: normal, pressed while a pointer holds it, disabled
// when not interactable. Bindings are added at run time and are not copied with a template:
// each copy gets its own.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/multicast.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class Graphic;

struct ColorBlock {
  Vec4 normalColor{1.0f};
  Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button final : public Behaviour<Button> {
 public:
  bool interactable = true;
  // The graphic the state tints; a graphic on the same object when left unset.
  Graphic* targetGraphic = nullptr;
  ColorBlock colors;

  Multicast<> onPress;    // a pointer went down on the button
  Multicast<> onRelease;  // that pointer went up (wherever it is)
  Multicast<> onClick;    // ... and it went up over the button

  Button() = default;
  Button(const Button& other);
  ~Button() override;

  // Interactable, live, and no canvas group above turns interaction off.
  bool IsInteractable() const;
  bool isPressed() const { return pressCount_ > 0; }
  // The tint for the current state; `groupsInteractable` is what the canvas groups allow.
  Vec4 StateTint(bool groupsInteractable) const;

  void Awake() override;
  void OnDisable() override;
  void OnCloned(const CloneMap& map) override;  // in the .cpp: Graphic is only declared here

 private:
  friend class EventSystem;
  int pressCount_ = 0;
};

}  // namespace engine
