// The UI's pointer handling, once per frame at FrameStage::UI (after input, before physics and
// the game's updates): reads the touches and the left mouse button from engine::Input, finds
// the topmost UI graphic under each pointer and runs the buttons' bindings in frame order:
// press when a pointer goes down on a button, release when that pointer goes up, click when it
// goes up over the same button. Pointer ids: -1 the mouse, a touch's fingerId otherwise.
//
// Set-up: construct it with the runtime (it registers itself as the runtime's EventSystem
// service) and call Install(loop) once; it must outlive the loop's frames.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/canvas_walk.hpp"

namespace engine {

class Button;
class FrameLoop;
class Graphic;
class Runtime;
class SceneObject;

class EventSystem {
 public:
  static constexpr int kMousePointerId = -1;

  explicit EventSystem(Runtime& runtime);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The current runtime's event system, or null.
  static EventSystem* current();

  // Runs Process at `loop`'s UI stage.
  void Install(FrameLoop& loop);
  // One frame of pointer handling.
  void Process();

  // Whether the pointer lies over a UI graphic that catches pointers (as of this frame's UI
  // stage). A touch counts from the frame it began through the frame it ended.
  bool IsPointerOverGameObject(int pointerId = kMousePointerId) const;
  // The topmost graphic catching pointers at a screen pixel, with the UI as it is now.
  Graphic* RaycastAt(const Vec2& screenPx);

  // Drops a button's presses (it was disabled or destroyed): no binding of it runs for them.
  void Forget(Button* button);

 private:
  struct Pointer {
    int id;
    Vec2 position;
    Graphic* hit;      // topmost graphic under it, valid during this frame's UI stage only
    bool over;         // hit was not null
    Button* pressed;   // the button it went down on, while held
    bool seen;
  };
  Pointer& PointerFor(int id);
  const Pointer* Find(int id) const;
  Graphic* Hit(const Vec2& p);
  void Press(Pointer& p);
  void Release(Pointer& p, bool allowClick);

  Runtime& runtime_;
  CanvasWalk walk_;
  bool walkStale_ = true;  // a binding ran: the UI may have changed since the walk
  std::vector<Pointer> pointers_;
};

// The button that handles a pointer landing on `hit`: the nearest live button on it or above.
Button* ButtonFor(const Graphic* hit);

}  // namespace engine
