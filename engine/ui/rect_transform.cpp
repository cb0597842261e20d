// RectTransform: anchors and offsets to a rectangle and a transform position, and back.
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

// Turns anchors, pivot and size into a rectangle and a local position on the scene object's
// transform, and turns a position written there by other code back into layout. Both directions
// share anchored_, z_ and written_: SyncFromTransform first takes over an outside change, then
// WriteTransform puts the result out and remembers it. The setters therefore sync before they
// change a field and write after. Screen-pixel results depend on the ancestors' placement, so the
// methods that give them run ApplyChain first.
Rect RectTransform::ChildAreaOf(const SceneObject* p) {
  if (p) {
    if (const Canvas* c = p->GetBehaviour<Canvas>()) {
      const Vec2 s = c->size();
      return Rect{0.0f, 0.0f, s.x, s.y};
    }
    if (const RectTransform* rt = p->GetBehaviour<RectTransform>()) return rt->rect();
  }
  // Not under a canvas (a template not yet placed): the reference layout's size.
  return Rect{0.0f, 0.0f, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
}

namespace {
Rect ParentRectOf(const SceneObject* o) { return RectTransform::ChildAreaOf(o ? o->parent() : nullptr); }
}  // namespace

Vec2 RectTransform::parentSize() const {
  const Rect p = ParentRectOf(sceneObject());
  return Vec2(p.width, p.height);
}

Rect RectTransform::RectIn(const Rect& p) const {
  // In a parent 800 wide, anchors 0.25 to 0.75 and a sizeDelta of 20 give 800 * 0.5 + 20 = 420;
  // with a pivot of 0.5, x starts at -210.
  const Vec2 size = Vec2(p.width, p.height) * (anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}
Rect RectTransform::rect() const { return RectIn(ParentRectOf(sceneObject())); }

Vec2 RectTransform::AnchorReferenceIn(const Rect& p) const {
  const Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  // p.x and p.y are added because the parent's rectangle is relative to its own pivot: with x =
  // -400, width 800 and an anchor of 0.4, the reference is -400 + 320 = -80.
  return Vec2(p.x, p.y) + Vec2(p.width, p.height) * anchor;
}
Vec2 RectTransform::AnchorReference() const { return AnchorReferenceIn(ParentRectOf(sceneObject())); }

void RectTransform::SyncFromTransform(const Vec2& anchorReference) const {
  if (!sceneObject()) return;
  const Vec3 local = transform().localPosition();
  // Equal means nobody moved the transform since the last write. Without this test a resized
  // parent, which shifts the reference, would be mistaken for a move and change anchored_.
  if (local == written_) return;
  // Written from outside since the last layout: that position wins.
  anchored_ = Vec2(local) - anchorReference;
  z_ = local.z;
  written_ = local;
}

void RectTransform::WriteTransform(const Vec2& anchorReference) {
  if (!sceneObject()) return;
  const Vec3 want(anchorReference + anchored_, z_);
  if (transform().localPosition() != want) transform().SetLocalPosition(want);
  written_ = want;
}

void RectTransform::Apply() {
  const Vec2 ref = AnchorReference();
  SyncFromTransform(ref);
  WriteTransform(ref);
}

Rect RectTransform::ApplyIn(const Rect& parentRect) {
  const Vec2 ref = AnchorReferenceIn(parentRect);
  SyncFromTransform(ref);
  WriteTransform(ref);
  return RectIn(parentRect);
}

void RectTransform::ApplyChain() {
  // Ancestors from the top: the canvas first, then each rectangle down to this one.
  RectTransform* chain[64];
  int n = 0;
  Canvas* root = nullptr;
  // Collects the nearest ancestor first and stops at the first canvas, so the outermost rectangle
  // ends up last and the loop below runs backwards.
  for (SceneObject* o = sceneObject() ? sceneObject()->parent() : nullptr; o; o = o->parent()) {
    if (Canvas* c = o->GetBehaviour<Canvas>()) root = c;
    else if (RectTransform* rt = o->GetBehaviour<RectTransform>(); rt && n < 64) chain[n++] = rt;
    if (root) break;
  }
  if (root) root->PlaceSelf();
  for (int i = n - 1; i >= 0; --i) chain[i]->Apply();
  Apply();
}

Vec2 RectTransform::anchoredPosition() const {
  SyncFromTransform();
  return anchored_;
}
Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1.0f) - pivot_); }

void RectTransform::SetAnchorMin(const Vec2& v) {
  // Must run before the anchors change: an outside position is measured from the old reference
  // point.
  SyncFromTransform();
  anchorMin_ = v;
  WriteTransform();
}
void RectTransform::SetAnchorMax(const Vec2& v) {
  SyncFromTransform();
  anchorMax_ = v;
  WriteTransform();
}
void RectTransform::SetAnchors(const Vec2& min, const Vec2& max) {
  SyncFromTransform();
  anchorMin_ = min;
  anchorMax_ = max;
  WriteTransform();
}
void RectTransform::SetPivot(const Vec2& v) {
  SyncFromTransform();
  pivot_ = v;
  WriteTransform();
}
void RectTransform::SetSizeDelta(const Vec2& v) {
  SyncFromTransform();
  sizeDelta_ = v;
  WriteTransform();
}
void RectTransform::SetAnchoredPosition(const Vec2& v) {
  SyncFromTransform();
  anchored_ = v;
  WriteTransform();
}
void RectTransform::SetOffsetMin(const Vec2& v) {
  SyncFromTransform();
  // The lower-left corner moves by shift and the upper-right stays. With size 100, pivot 0.5 and
  // anchored_ 0, offsetMin is -50; setting -30 gives shift 20, size 80 and anchored_ 10, so
  // offsetMax is still 10 + 40 = 50.
  const Vec2 shift = v - (anchored_ - sizeDelta_ * pivot_);
  sizeDelta_ -= shift;
  anchored_ += shift * (Vec2(1.0f) - pivot_);
  WriteTransform();
}
void RectTransform::SetOffsetMax(const Vec2& v) {
  SyncFromTransform();
  const Vec2 shift = v - (anchored_ + sizeDelta_ * (Vec2(1.0f) - pivot_));
  sizeDelta_ += shift;
  anchored_ += shift * pivot_;
  WriteTransform();
}
void RectTransform::SetLayout(const Vec2& aMin, const Vec2& aMax, const Vec2& oMin, const Vec2& oMax) {
  SetAnchors(aMin, aMax);
  // Each offset setter holds the opposite corner, so the second call does not undo the first.
  SetOffsetMin(oMin);
  SetOffsetMax(oMax);
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) {
  ApplyChain();
  const Rect r = rect();
  const Mat4& m = transform().localToWorldMatrix();
  corners[0] = Vec3(m * Vec4(r.x, r.y, 0.0f, 1.0f));
  corners[1] = Vec3(m * Vec4(r.x, r.yMax(), 0.0f, 1.0f));
  corners[2] = Vec3(m * Vec4(r.xMax(), r.yMax(), 0.0f, 1.0f));
  corners[3] = Vec3(m * Vec4(r.xMax(), r.y, 0.0f, 1.0f));
}

Rect RectTransform::pixelRect() {
  Vec3 c[4];
  GetWorldCorners(c);
  // All four corners are compared, since under rotation any of them can be the extreme one.
  const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
  const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
  const float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  const float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Vec3 RectTransform::position() {
  ApplyChain();
  return transform().position();
}
void RectTransform::SetPosition(const Vec3& screenPx) {
  ApplyChain();
  // written_ is left alone here, so the next sync sees the difference and derives anchored_ from
  // the new position.
  transform().SetPosition(screenPx);
}

Canvas* RectTransform::canvas() const {
  return sceneObject() ? sceneObject()->GetBehaviourInParent<Canvas>() : nullptr;
}

}  // namespace engine
