// A UI rectangle: anchors in its parent rectangle, offsets from them, a pivot; the rectangle it
// gives in canvas units and in screen pixels.
//
// Anchors are fractions of the parent rectangle ((0, 0) its lower-left corner, (1, 1) its
// upper-right). The rectangle's size is the anchors' span of the parent plus sizeDelta; its
// pivot sits at the anchors' reference point plus anchoredPosition. offsetMin / offsetMax are
// the lower-left and upper-right corners' offsets from their anchors.
//
// The scene object's transform carries the result: its local position is the pivot in the
// parent's units, so its world position is in screen pixels (the canvas scales its subtree).
// Game code may write that world position directly (a label placed at a projected world
// point); the next layout keeps what was written and derives anchoredPosition from it.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/screen.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class Canvas;
class SceneObject;

class RectTransform final : public Behaviour<RectTransform> {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& other) = default;

  const Vec2& anchorMin() const { return anchorMin_; }
  const Vec2& anchorMax() const { return anchorMax_; }
  const Vec2& pivot() const { return pivot_; }
  const Vec2& sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;

  // Setters keep the other values (changing the anchors moves the rectangle with them).
  void SetAnchorMin(const Vec2& v);
  void SetAnchorMax(const Vec2& v);
  void SetAnchors(const Vec2& min, const Vec2& max);
  void SetPivot(const Vec2& v);
  void SetSizeDelta(const Vec2& v);
  void SetAnchoredPosition(const Vec2& v);
  void SetOffsetMin(const Vec2& v);
  void SetOffsetMax(const Vec2& v);
  // Anchors and both offsets at once: the usual way to lay out a rectangle.
  void SetLayout(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& offsetMin, const Vec2& offsetMax);

  // The rectangle in its own units, relative to the pivot (x, y of the lower-left corner).
  Rect rect() const;
  // The parent's rectangle size in the parent's units (the canvas size under a canvas).
  Vec2 parentSize() const;

  // Screen pixels, after placing this rectangle and its ancestors for the current screen.
  // Corners in order: lower left, upper left, upper right, lower right.
  void GetWorldCorners(Vec3 corners[4]);
  // The pixel rectangle that bounds the corners.
  Rect pixelRect();
  // The pivot in screen pixels (z kept from the transform).
  Vec3 position();
  void SetPosition(const Vec3& screenPx);

  // The canvas this rectangle belongs to, or null.
  Canvas* canvas() const;

  // Writes the transform's local position from the layout (the canvas calls this top-down).
  void Apply();
  // The same, given the parent's rectangle (a top-down walk knows it); returns this rectangle.
  Rect ApplyIn(const Rect& parentRect);
  // The rectangle children of `object` are anchored in, in its own units.
  static Rect ChildAreaOf(const SceneObject* object);
  // Apply for each ancestor rectangle from the canvas down, then for this one.
  void ApplyChain();

 private:
  Vec2 AnchorReference() const;  // the anchors' reference point in the parent's units
  Vec2 AnchorReferenceIn(const Rect& parent) const;
  Rect RectIn(const Rect& parent) const;
  void SyncFromTransform() const { SyncFromTransform(AnchorReference()); }
  void SyncFromTransform(const Vec2& anchorReference) const;
  void WriteTransform() { WriteTransform(AnchorReference()); }
  void WriteTransform(const Vec2& anchorReference);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  // The layout's position of the pivot; re-derived when the transform was written from outside.
  mutable Vec2 anchored_{0.0f};
  mutable float z_ = 0.0f;
  mutable Vec3 written_{0.0f};  // the local position the layout last wrote
};

}  // namespace engine
