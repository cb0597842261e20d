// Follows which collider pairs touch, step by step, from the dispatcher's contact manifolds,
// and turns the changes into begin and end reports.
//
// A pair begins when one of its contact points reaches a distance <= 0 and ends when its
// manifold has no point left (Bullet drops a point once it is farther apart than the contact
// breaking threshold), which keeps a resting contact from flickering. Pairs that Bullet does not
// process in a step (a sleeping body against a static or sleeping one) keep their state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"
#include "engine/physics/collision.hpp"

namespace engine::physics_detail {

struct TrackedPoint {
  Vec3 onA{0.0f};        // on collider a's surface
  Vec3 onB{0.0f};        // on collider b's surface
  Vec3 normalOnB{0.0f};  // from b toward a
  float distance = 0.0f;
};

// a is the collider of the lower registration id. Its points are kept by the tracker (see
// ContactTracker::Point), so that following a pair costs a few words however many points it has.
struct PairState {
  std::uint64_t key = 0;
  Collider* a = nullptr;
  Collider* b = nullptr;
  std::uint32_t first = 0;  // its first point in the tracker's list
  int count = 0;
  bool trigger = false;
  bool begun = false;  // reported as begun (and so owed an end)
};

enum class ContactEventType { TriggerEnter, TriggerExit, CollisionEnter };

struct ContactEvent {
  ContactEventType type = ContactEventType::TriggerEnter;
  Collider* a = nullptr;
  Collider* b = nullptr;
  std::uint32_t idA = 0;
  std::uint32_t idB = 0;
  int count = 0;
  std::array<TrackedPoint, Collision::kMaxContacts> points{};
};

class ContactTracker {
 public:
  // Diffs this step's manifolds against the pairs followed so far; appends the begins and the
  // ends to `events`.
  void Update(btCollisionDispatcher& dispatcher, std::vector<ContactEvent>& events);
  // Stops following every pair of the collider registered as `id`, silently. The pairs are
  // dropped at the next Update (a crowd leaving at once costs one pass, not one per member);
  // until then ForEachPair skips them, so their colliders may already be gone.
  void Forget(std::uint32_t id);
  void Clear() {
    pairs_.clear();
    points_.clear();
    forgotten_.clear();
  }
  // Room for `pairs` more pairs followed at once, with a manifold's worth of points each.
  void Reserve(std::size_t pairs) {
    const std::size_t points = Collision::kMaxContacts * pairs;
    candidates_.reserve(candidates_.size() + points);
    order_.reserve(order_.size() + points);
    pairs_.reserve(pairs_.size() + pairs);
    next_.reserve(next_.size() + pairs);
    points_.reserve(points_.size() + points);
    nextPoints_.reserve(nextPoints_.size() + points);
  }
  // Calls `f(const PairState&)` for each pair followed.
  template <class F>
  void ForEachPair(F&& f) const {
    SortForgotten();
    for (const PairState& s : pairs_)
      if (!Forgotten(s)) f(s);
  }
  int pairCount() const;
  // The pair of the colliders registered as `idA` and `idB` (either order), or null.
  const PairState* Find(std::uint32_t idA, std::uint32_t idB) const;
  // Point i (< s.count) of a pair followed; valid until the next Update.
  const TrackedPoint& Point(const PairState& s, int i) const { return points_[s.first + static_cast<std::uint32_t>(i)]; }

 private:
  void SortForgotten() const;
  bool Forgotten(const PairState& s) const;

  // This step's contact points in the dispatcher's order (their colliders in `a`, `b`), and
  // their keys with their places, sorted: the points of one pair in the order Bullet listed them.
  struct Candidate {
    Collider* a;
    Collider* b;
    TrackedPoint point;
  };
  struct Order {
    std::uint64_t key;
    std::uint32_t at;
    bool operator<(const Order& o) const { return key != o.key ? key < o.key : at < o.at; }
  };
  std::vector<Candidate> candidates_;
  std::vector<Order> order_;
  std::vector<PairState> pairs_;  // sorted by key
  std::vector<TrackedPoint> points_;  // the pairs' points, each pair's together
  std::vector<PairState> next_;
  std::vector<TrackedPoint> nextPoints_;
  mutable std::vector<std::uint32_t> forgotten_;  // ids left since the last Update
  mutable bool forgottenSorted_ = true;
};

}  // namespace engine::physics_detail
