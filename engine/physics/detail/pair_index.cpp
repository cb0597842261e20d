// PairIndex: Bullet's hashed pair cache with a list of pairs per moving body.
#include "engine/physics/detail/pair_index.hpp"

#include <algorithm>

#include "engine/physics/detail/body.hpp"

namespace engine::physics_detail {

namespace {

// The list of a proxy's body, or null for a static body (or an object that is not ours).
std::vector<btBroadphaseProxy*>* ListOf(btBroadphaseProxy* proxy) {
  Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  return b && b->kind != BodyKind::Static ? &b->pairedWith : nullptr;
}

void Unlink(btBroadphaseProxy* proxy, btBroadphaseProxy* other) {
  if (std::vector<btBroadphaseProxy*>* list = ListOf(proxy)) {
    auto it = std::find(list->begin(), list->end(), other);
    if (it != list->end()) {
      *it = list->back();
      list->pop_back();
    }
  }
}

}  // namespace

btBroadphasePair* PairIndex::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  if (pair && getNumOverlappingPairs() > before) {  // a new pair, not one found again
    if (std::vector<btBroadphaseProxy*>* list = ListOf(proxy0)) list->push_back(proxy1);
    if (std::vector<btBroadphaseProxy*>* list = ListOf(proxy1)) list->push_back(proxy0);
  }
  return pair;
}

void* PairIndex::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
  if (getNumOverlappingPairs() < before) {
    Unlink(proxy0, proxy1);
    Unlink(proxy1, proxy0);
  }
  return info;
}

void PairIndex::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  std::vector<btBroadphaseProxy*>* list = ListOf(proxy);
  if (!list) {
    btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    return;
  }
  // Each removal takes the other proxy off this list (and this one off the other's).
  while (!list->empty()) {
    const std::size_t n = list->size();
    removeOverlappingPair(proxy, list->back(), dispatcher);
    if (list->size() == n) list->pop_back();  // not a pair of the cache any more: drop it
  }
}

void PairIndex::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  std::vector<btBroadphaseProxy*>* list = ListOf(proxy);
  if (!list) {
    btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
    return;
  }
  for (btBroadphaseProxy* other : *list)
    if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
}

}  // namespace engine::physics_detail
