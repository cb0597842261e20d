// Box, sphere, capsule and plane colliders. Sizes are in the scene object's frame; the object's world
// scale stretches them (a sphere and a capsule's radius take the largest relevant scale).
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider final : public Behaviour<BoxCollider, Collider> {
 public:
  const Vec3& center() const { return center_; }
  const Vec3& size() const { return size_; }
  void SetCenter(const Vec3& center);
  void SetSize(const Vec3& size);  // full edge lengths; negative values count as their size

  ColliderShape shape() const override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

class SphereCollider final : public Behaviour<SphereCollider, Collider> {
 public:
  const Vec3& center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(const Vec3& center);
  void SetRadius(float radius);

  ColliderShape shape() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

// A cylinder with half-sphere caps along one axis of the object; `height` is end to end.
class CapsuleCollider final : public Behaviour<CapsuleCollider, Collider> {
 public:
  const Vec3& center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  CapsuleAxis direction() const { return direction_; }
  void SetCenter(const Vec3& center);
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(CapsuleAxis axis);

  ColliderShape shape() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleAxis direction_ = CapsuleAxis::Y;
};

// An endless floor: the plane through `center` that faces the object's up (its +y), solid
// below. Like a mesh collider it is always static (a rigidbody above it does not carry it).
// Bodies on it are tested against one plane, which is cheaper than a box's face: the floor of
// an arena that nothing leaves.
class PlaneCollider final : public Behaviour<PlaneCollider, Collider> {
 public:
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);

  ColliderShape shape() const override;

 private:
  Vec3 center_{0.0f};
};

}  // namespace engine
