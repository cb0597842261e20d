// A scene object's placement: local position, rotation and scale under an optional parent.
#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject* sceneObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }

  // Local placement, relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  // Both in one write (one mark of the subtree).
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

  // World placement.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& worldPosition);
  void SetRotation(const Quat& worldRotation);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void SetForward(const Vec3& f) { SetRotation(QuatLookRotation(f)); }
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));
  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
  Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }

  // Differs from the last value read after any change of this transform or an ancestor
  // since that read; lets caches (physics, render) tell whether they must re-read the world
  // placement. Changes between two reads may share one new value.
  unsigned version() const;

  // Re-parents in the hierarchy of scene objects. With worldPositionStays the world placement
  // is kept (the local one is recomputed), otherwise the local placement is kept.
  // Ownership moves with it: see SceneObject::SetParent.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  bool IsChildOf(const Transform* ancestor) const;

 private:
  friend class SceneObject;
  friend class Scene;
  void MarkDirty();

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = QuatIdentity();
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
  unsigned localVersion_ = 0;
};

}  // namespace engine
