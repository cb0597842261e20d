// One pass over the live canvases: lays them out for the current screen, lists what they draw
// in draw order (canvases by sortingOrder, then hierarchy order), applies the buttons' tints,
// and answers which graphic lies on top at a screen point. The renderer and the event system
// both run it; it reuses its storage, so a warm pass allocates nothing.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/screen.hpp"

namespace engine {

class Button;
class Canvas;
class Graphic;
class RectTransform;
class Runtime;
class SceneObject;
struct GroupState;

struct UiItem {
  Graphic* graphic;
  RectTransform* rect;
  Rect local;           // the rectangle in its own units, as laid out by this walk
  Canvas* canvas;
  float alpha;          // the canvas groups' alpha above it
  bool blocksRaycasts;  // the canvas groups let it catch pointers
};

class CanvasWalk {
 public:
  // Walks the live canvases of `runtime`.
  void Run(Runtime& runtime);
  const std::vector<UiItem>& items() const { return items_; }
  // The topmost item that catches pointers at a screen pixel, or null.
  const UiItem* Raycast(const Vec2& screenPx) const;

 private:
  void Visit(SceneObject& object, const GroupState& parent, Canvas* canvas, const Rect& parentArea, bool isRoot);

  struct ButtonState {
    Button* button;
    bool groupsInteractable;
  };
  std::vector<Canvas*> canvases_;
  std::vector<UiItem> items_;
  std::vector<ButtonState> buttons_;
};

// Whether a screen pixel lies inside the rectangle `local` of `rect`'s transform as it is placed
// now (rotation and scale included).
bool RectContainsScreenPoint(const RectTransform& rect, const Rect& local, const Vec2& screenPx);

}  // namespace engine
