// Transform: local placement with a lazily computed world matrix.
#include "engine/scene/transform.hpp"

#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
// One counter for every transform: a stamp is never reused, even across re-parenting.
unsigned g_versionCounter = 0;
}  // namespace

void Transform::MarkDirty() {
  localVersion_ = ++g_versionCounter;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// A change of an ancestor re-stamps the whole subtree (MarkDirty recurses), so the own
// stamp already covers the parent chain.
unsigned Transform::version() const { return localVersion_; }

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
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
