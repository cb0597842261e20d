// Conversions between the engine's GLM types and Bullet's.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec3(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// The scalar part moves to the front: Bullet's constructor takes w last, GLM's takes it first, so
// Bullet's identity (0, 0, 0, 1) becomes Quat(1, 0, 0, 0).
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
// Bullet takes rotation before origin; scale has no place here.
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

}  // namespace engine::physics_detail
