// Transform: local placement with a lazily computed world matrix.
#include "engine/scene/transform.hpp"

#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
// One counter for every transform: a stamp is never reused, even across re-parenting.
unsigned g_versionCounter = 0;
}  // namespace

// A dirty transform's subtree is dirty too (a world matrix is only computed after its
// parent's), and a dirty transform has not been read since its last stamp: stopping at one
// loses nothing, and a pose that writes every bone of a figure costs O(1) per write.
void Transform::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  localVersion_ = ++g_versionCounter;
  for (Transform* c : children_) c->MarkDirty();
}

// Reading the stamp cleans the transform (and its ancestors), so the next change of it or of
// an ancestor reaches it again and stamps it anew.
unsigned Transform::version() const {
  if (dirty_) localToWorldMatrix();
  return localVersion_;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(const Vec3& worldPosition) {
  if (!parent_) {
    SetLocalPosition(worldPosition);
    return;
  }
  SetLocalPosition(parent_->InverseTransformPoint(worldPosition));
}

void Transform::SetRotation(const Quat& worldRotation) {
  if (!parent_) {
    SetLocalRotation(worldRotation);
    return;
  }
  SetLocalRotation(glm::inverse(parent_->rotation()) * worldRotation);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (!parent_) {
    SetLocalPositionAndRotation(p, q);
    return;
  }
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  SetRotation(QuatLookRotation(worldTarget - position(), worldUp));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_->SetParent(parent ? parent->sceneObject() : nullptr, worldPositionStays);
}

}  // namespace engine
