// The per-step diff of contact manifolds that yields begin and end reports.
#include "engine/physics/detail/contact_tracker.hpp"

#include <algorithm>

#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/body.hpp"
#include "engine/physics/detail/bullet_math.hpp"

namespace engine::physics_detail {

namespace {

// A pair Bullet skipped this step (both sleeping or static) keeps what it had; a pair of two
// static shapes cannot be followed at all.
bool Carried(const PairState& s) {
  // Both collider pointers are dereferenced here, so the caller must have ruled out a forgotten
  // pair first: its colliders may already be destroyed.
  const Body* a = BodyOf(*s.a);
  const Body* b = BodyOf(*s.b);
  if (!a || !b) return false;
  // If either body is awake, the pair counts as processed, so its missing points mean that the two
  // have come apart rather than that nobody looked.
  if (a->object->isActive() || b->object->isActive()) return false;
  return a->kind != BodyKind::Static || b->kind != BodyKind::Static;
}

}  // namespace

void ContactTracker::Update(btCollisionDispatcher& dispatcher, std::vector<ContactEvent>& events) {
  // Only the contents are dropped. The lists keep their memory from step to step, so a steady
  // scene soon stops allocating here.
  candidates_.clear();
  order_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;  // a pair of boxes that meet, with no point yet
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!o0->isActive() && !o1->isActive()) continue;  // not processed: state carried
    const Body* b0 = BodyOf(o0);
    const Body* b1 = BodyOf(o1);
    if (!b0 || !b1) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // For a compound the point's index picks the child collider, so one manifold between two
      // bodies can feed several collider pairs.
      Collider* c0 = b0->ColliderAt(pt.m_index0);
      Collider* c1 = b1->ColliderAt(pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const std::uint32_t id0 = Access::link(*c0).id;
      const std::uint32_t id1 = Access::link(*c1).id;
      Candidate& cand = candidates_.emplace_back();
      TrackedPoint& p = cand.point;
      p.distance = pt.getDistance();
      // Bullet's order of the two bodies is not relied on: the lower id becomes `a`. With ids 7
      // and 3 the sides swap, the points trade places and the normal is negated, so that it still
      // points from b toward a.
      if (id0 < id1) {
        cand.a = c0;
        cand.b = c1;
        p.onA = ToVec3(pt.getPositionWorldOnA());
        p.onB = ToVec3(pt.getPositionWorldOnB());
        p.normalOnB = ToVec3(pt.m_normalWorldOnB);
      } else {
        cand.a = c1;
        cand.b = c0;
        p.onA = ToVec3(pt.getPositionWorldOnB());
        p.onB = ToVec3(pt.getPositionWorldOnA());
        p.normalOnB = -ToVec3(pt.m_normalWorldOnB);
      }
      // The lower id fills the high half and the higher id the low half, so ids 7 and 3 give the
      // same key as 3 and 7. Sorting by key groups each pair's points, and the ids can be read
      // back out of the key.
      const std::uint64_t key = (std::uint64_t{std::min(id0, id1)} << 32) | std::max(id0, id1);
      // Small entries are sorted in place of the candidates themselves. The place breaks ties,
      // which keeps the points of one pair in the order they were found.
      order_.push_back({key, static_cast<std::uint32_t>(candidates_.size() - 1)});
    }
  }
  std::sort(order_.begin(), order_.end());

  // `from` must be the list that `s.first` indexes: `points_` for a pair of the last step,
  // `nextPoints_` for one gathered now. The points are copied into the event, which therefore
  // stays valid after the lists are swapped. The count never exceeds the event's array, since
  // gather stops at kMaxContacts.
  auto emit = [&](ContactEventType type, const PairState& s, const std::vector<TrackedPoint>& from) {
    ContactEvent& e = events.emplace_back();
    e.type = type;
    e.a = s.a;
    e.b = s.b;
    e.idA = static_cast<std::uint32_t>(s.key >> 32);
    e.idB = static_cast<std::uint32_t>(s.key);
    e.count = s.count;
    for (int i = 0; i < s.count; ++i)
      e.points[static_cast<std::size_t>(i)] = from[s.first + static_cast<std::uint32_t>(i)];
  };
  // Gathers the candidates of one key into `s` (the first points, and whether any overlaps).
  auto gather = [&](std::size_t& q, PairState& s) {
    const std::uint64_t key = order_[q].key;
    const Candidate& head = candidates_[order_[q].at];
    s.key = key;
    s.a = head.a;
    s.b = head.b;
    // The pair's points start at the present end of the new list. This holds together only because
    // one pair is gathered or carried at a time.
    s.first = static_cast<std::uint32_t>(nextPoints_.size());
    s.count = 0;
    bool overlapping = false;
    // Moves the caller's `q` past the whole run of this key, which is what advances the merge
    // below.
    for (; q < order_.size() && order_[q].key == key; ++q) {
      const TrackedPoint& point = candidates_[order_[q].at].point;
      if (s.count < Collision::kMaxContacts) {
        nextPoints_.push_back(point);
        ++s.count;
      }
      // Looked at for points beyond the limit too: a pair whose kept points are all slightly apart
      // still begins if a later one touches.
      overlapping |= point.distance <= 0.0f;
    }
    return overlapping;
  };
  // A pair carried over keeps its points.
  auto carry = [&](const PairState& old) {
    // The copy still holds the old start, which means nothing in the new list. It is needed no
    // longer than the next two lines, which set the new start and copy the points there.
    PairState& s = next_.emplace_back(old);
    s.first = static_cast<std::uint32_t>(nextPoints_.size());
    nextPoints_.insert(nextPoints_.end(), points_.begin() + old.first, points_.begin() + old.first + old.count);
  };

  // Forgotten does a binary search, so the ids must be in order before the merge asks for them.
  SortForgotten();
  next_.clear();
  nextPoints_.clear();
  std::size_t p = 0, q = 0;
  while (p < pairs_.size() || q < order_.size()) {
    // A merge of two lists sorted by key. With old keys 5, 8 and new keys 8, 9, key 5 is old only,
    // 8 is in both (neither flag set) and 9 is new only. Going in key order also leaves `next_`
    // sorted, which the next Update and Find depend on.
    const bool fromOld = q == order_.size() || (p < pairs_.size() && pairs_[p].key < order_[q].key);
    const bool fromNew = p == pairs_.size() || (q < order_.size() && order_[q].key < pairs_[p].key);
    if (fromOld) {
      const PairState& old = pairs_[p++];
      // This test has to come before Carried, which follows the collider pointers.
      if (Forgotten(old)) continue;  // its colliders may be gone: nothing more is said
      if (Carried(old)) carry(old);
      else if (old.begun && old.trigger) emit(ContactEventType::TriggerExit, old, points_);
      continue;
    }
    PairState s;
    const bool overlapping = gather(q, s);
    // (An id is never registered twice, so a forgotten pair cannot meet a new candidate.)
    if (fromNew || Forgotten(pairs_[p])) {
      if (!fromNew) ++p;
      s.trigger = s.a->isTrigger() || s.b->isTrigger();
      s.begun = overlapping;
    } else {
      const PairState& old = pairs_[p++];
      // Once begun, a pair keeps the kind it was reported as, so a trigger flag changed in
      // mid-contact cannot turn an owed TriggerExit into silence. Before that, the flag is read
      // afresh each step.
      s.trigger = old.begun ? old.trigger : (s.a->isTrigger() || s.b->isTrigger());
      s.begun = old.begun || overlapping;
      // Already reported: the fresh points replace the old ones and no second begin is sent.
      if (old.begun) {
        next_.push_back(s);
        continue;
      }
    }
    // A pair with points that are all still apart is followed without a report, and begins in the
    // step that first brings a distance of 0 or less.
    if (s.begun) emit(s.trigger ? ContactEventType::TriggerEnter : ContactEventType::CollisionEnter, s, nextPoints_);
    next_.push_back(s);
  }
  // Swapping hands the old lists' memory to the next Update. The forgotten ids can go now, because
  // their old pairs were not copied across.
  pairs_.swap(next_);
  points_.swap(nextPoints_);
  forgotten_.clear();
}

void ContactTracker::Forget(std::uint32_t id) {
  // Ids arriving in rising order keep the list sorted at no cost. After 4 and 9, a 6 clears the
  // flag, and the sort waits until someone searches.
  if (forgottenSorted_ && !forgotten_.empty() && forgotten_.back() > id) forgottenSorted_ = false;
  forgotten_.push_back(id);
}

void ContactTracker::SortForgotten() const {
  // Callable from the const queries because the list and its flag are mutable. A query may
  // therefore write, so two of them at once on different threads need a lock.
  if (forgottenSorted_) return;
  std::sort(forgotten_.begin(), forgotten_.end());
  forgottenSorted_ = true;
}

bool ContactTracker::Forgotten(const PairState& s) const {
  if (forgotten_.empty()) return false;
  const auto a = static_cast<std::uint32_t>(s.key >> 32), b = static_cast<std::uint32_t>(s.key);
  return std::binary_search(forgotten_.begin(), forgotten_.end(), a) ||
         std::binary_search(forgotten_.begin(), forgotten_.end(), b);
}

const PairState* ContactTracker::Find(std::uint32_t idA, std::uint32_t idB) const {
  const std::uint64_t key = (std::uint64_t{std::min(idA, idB)} << 32) | std::max(idA, idB);
  // Relies on `pairs_` being sorted by key. The pointer returned goes into that list and must not
  // be held across an Update.
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, [](const PairState& s, std::uint64_t k) { return s.key < k; });
  if (it == pairs_.end() || it->key != key) return nullptr;
  SortForgotten();
  return Forgotten(*it) ? nullptr : &*it;
}

int ContactTracker::pairCount() const {
  int n = 0;
  ForEachPair([&](const PairState&) { ++n; });
  return n;
}

}  // namespace engine::physics_detail
