// Bullet's pair cache, with each moving body's pairs listed on the body, so that taking a body
// out of the world (or cleaning its contacts) visits its own pairs instead of every pair of the
// world: Bullet's cache scans them all, which made a crowd leaving at once quadratic.
//
// Only bodies that are not static keep a list (a figure has a handful of pairs); a static body
// (the ground meets every figure) falls back to Bullet's scan, as it is removed or cleaned
// rarely. Every pair Bullet creates or removes passes through the two overrides below, whoever
// asks (the broadphase's update, its clean-up, a removal), so the lists stay exact.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class PairIndex final : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
};

}  // namespace engine::physics_detail
