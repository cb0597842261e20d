// A chunk of the entity store: the records of one group type, one per filed entity. Records are
// never deleted while a stage runs: unfiling marks a record inactive and pushes its index on a
// free stack, and the next filing reuses the most recently freed record. So indices are
// stable, and a walk may file and unfile entities (its own included) as it goes:
//   - a walk takes the record count once and visits indices 0..n-1 in order;
//   - it tests each record's isActivated when it comes to it, and skips inactive ones;
//   - so a record appended during the walk is not visited, one unfiled ahead is skipped, and a
//     freed record refilled ahead is visited.
// Records live by value in a segmented array, so a callback that files an entity never moves
// the record it holds. ComponentChunkOf<T> is the chunk of group type T.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/transform.hpp"
#include "game/ecs/component_group.hpp"
#include "game/ecs/segmented_array.hpp"
#include "game/ecs/type_name.hpp"

namespace Mallow {

template <class T>
class ComponentChunkOf;

namespace detail {
// One address per group type: tells a chunk's record type without RTTI.
template <class T>
inline constexpr char kRecordTag = 0;
}  // namespace detail

class ComponentChunk {
 public:
  virtual ~ComponentChunk() = default;
  ComponentChunk(const ComponentChunk&) = delete;
  ComponentChunk& operator=(const ComponentChunk&) = delete;

  int groupSlotID() const { return groupSlotID_; }
  std::int64_t bits() const { return bits_; }

  // The entity has every bit of the group type's target bits.
  bool IsTarget(const Entity& entity) const { return (bits_ & ~entity.bits) == 0; }
  // Records in use: all records made minus the free ones.
  int GetEntityNumbers() const { return recordCount() - static_cast<int>(bannedIndex_.size()); }

  // Files the entity if it belongs here (reusing the last freed record). An entity already
  // filed here keeps its record, which is filled again.
  virtual void AddEntity(Entity& entity) = 0;
  // Unfiles the entity if it belongs here (by its bits now) and is filed here.
  virtual void RemoveEntity(Entity& entity) = 0;
  // Drops every record.
  virtual void OnDestroy() = 0;
  // Makes room for `records` records (and as many free ones), so filing up to that many
  // allocates nothing.
  virtual void Reserve(std::size_t records) = 0;

  // Every record ever made, active or not, by index; and the free stack (last = next reused).
  virtual int recordCount() const = 0;
  virtual ComponentGroup<>& record(int index) = 0;
  const std::vector<int>& bannedIndex() const { return bannedIndex_; }

  // Queries by the position of each active record's entity.transform, in index order.
  // Entities within `distance` (inclusive); a new list on every call.
  virtual std::vector<Entity*> GetEntityCloseToPoint(const engine::Vec3& position, float distance) = 0;
  // The nearest entity (the lowest index among equals), or null.
  virtual Entity* GetClosestEntityToPoint(const engine::Vec3& position) = 0;
  // The entity of the active record with the lowest index, or null.
  virtual Entity* GetFirstEntity() = 0;

  // Walks of at least kLookAheadFrom records fetch the components kLookAhead records ahead.
  static constexpr std::size_t kLookAheadFrom = 16384;
  static constexpr std::size_t kLookAhead = 64;

  // Walks, typed by the chunk's group type T (another type throws std::logic_error).
  // callback(record, extra...) for every active record.
  template <class T, class F, class... Extra>
  void Iterate(F&& callback, const Extra&... extra) {
    As<T>().Iterate(std::forward<F>(callback), extra...);
  }
  // The sum of function(record) over the active records.
  template <class T, class F>
  int Check(F&& function) {
    return As<T>().Check(std::forward<F>(function));
  }
  // As GetClosestEntityToPoint, among the records for which function(record, flag) is true.
  template <class T, class F>
  Entity* GetClosestEntityToPoint2(F&& function, const engine::Vec3& position, bool flag) {
    return As<T>().GetClosestEntityToPoint2(std::forward<F>(function), position, flag);
  }

 protected:
  ComponentChunk(int slot, std::int64_t targetBits, const char* recordTag)
      : groupSlotID_(slot), bits_(targetBits), recordTag_(recordTag) {}

  template <class T>
  ComponentChunkOf<T>& As() {
    if (recordTag_ != &detail::kRecordTag<T>) [[unlikely]] {
      throw std::logic_error("ComponentChunk: slot " + std::to_string(groupSlotID_) + " holds no " +
                             std::string(TypeName<T>()) + " records");
    }
    return static_cast<ComponentChunkOf<T>&>(*this);
  }

  const int groupSlotID_;
  const std::int64_t bits_;
  const char* const recordTag_;
  std::vector<int> bannedIndex_;
};

template <class T>
class ComponentChunkOf final : public ComponentChunk {
 public:
  // The target bits are taken once, from a record made with T's parameterless constructor;
  // every record of the chunk is made the same way.
  explicit ComponentChunkOf(int slot) : ComponentChunk(slot, T().GetTargetBits(), &detail::kRecordTag<T>) {}

  void AddEntity(Entity& entity) override {
    if (!IsTarget(entity)) return;
    const auto slot = static_cast<std::size_t>(groupSlotID_);
    if (IsFiledHere(entity)) {
      records_[static_cast<std::size_t>(entity.groupIds[slot])].Init(entity);
      return;
    }
    if (!bannedIndex_.empty()) {
      const int k = bannedIndex_.back();
      T& r = records_[static_cast<std::size_t>(k)];
      r.entity = &entity;
      entity.groupIds[slot] = k;
      r.isActivated = true;
      r.Init(entity);
      bannedIndex_.pop_back();
      return;
    }
    T& r = records_.emplace_back();
    r.Init(entity);
    r.entity = &entity;
    entity.groupIds[slot] = static_cast<int>(records_.size()) - 1;
  }

  void RemoveEntity(Entity& entity) override {
    if (!IsTarget(entity) || !IsFiledHere(entity)) return;
    const int k = entity.groupIds[static_cast<std::size_t>(groupSlotID_)];
    records_[static_cast<std::size_t>(k)].isActivated = false;
    bannedIndex_.push_back(k);
  }

  void OnDestroy() override {
    records_.clear();
    bannedIndex_.clear();
  }

  void Reserve(std::size_t records) override {
    records_.reserve(records);
    bannedIndex_.reserve(records);
  }

  int recordCount() const override { return static_cast<int>(records_.size()); }
  T& record(int index) override { return records_[static_cast<std::size_t>(index)]; }

  template <class F, class... Extra>
  void Iterate(F&& callback, const Extra&... extra) {
    ForActive([&](T& r) { callback(r, extra...); });
  }

  template <class F>
  int Check(F&& function) {
    int sum = 0;
    ForActive([&](T& r) { sum += function(r); });
    return sum;
  }

  std::vector<Entity*> GetEntityCloseToPoint(const engine::Vec3& position, float distance) override {
    std::vector<Entity*> found;
    const float limit = distance * distance;
    ForActive([&](T& r) {
      if (SquaredDistance(r, position) <= limit) found.push_back(r.entity);
    });
    return found;
  }

  Entity* GetClosestEntityToPoint(const engine::Vec3& position) override {
    return GetClosestEntityToPoint2([](T&, bool) { return true; }, position, false);
  }

  template <class F>
  Entity* GetClosestEntityToPoint2(F&& function, const engine::Vec3& position, bool flag) {
    float best = std::numeric_limits<float>::infinity();
    Entity* found = nullptr;
    ForActive([&](T& r) {
      if (!function(r, flag)) return;
      const float d = SquaredDistance(r, position);
      if (d < best) {
        best = d;
        found = r.entity;
      }
    });
    return found;
  }

  Entity* GetFirstEntity() override {
    const std::size_t n = records_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (records_[i].isActivated) return records_[i].entity;
    return nullptr;
  }

 private:
  // The walk rule: the count is taken once; each record's flag is read when it is reached.
  // A long walk over records that name their components (PrefetchSlots) asks for the components
  // of the record kLookAhead places ahead while it works on the current one: entities filed out
  // of the order they were made point into memory out of walk order, and the hints let the
  // memory system fetch many of those lines at once instead of one per record. Below
  // kLookAheadFrom records the components sit in the core's own cache and the hints only cost.
  template <class F>
  void ForActive(F&& f) {
    const auto visit = [&](T& r) {
      if (r.isActivated) f(r);
    };
    const std::size_t n = records_.size();
    if constexpr (requires(const T& r) { r.PrefetchSlots(); }) {
      if (n >= kLookAheadFrom) {
        records_.ForFirst(n, kLookAhead, [](const T& r) { r.PrefetchSlots(); }, visit);
        return;
      }
    }
    records_.ForFirst(n, visit);
  }

  bool IsFiledHere(const Entity& entity) const {
    const int k = entity.groupIds[static_cast<std::size_t>(groupSlotID_)];
    if (k < 0 || static_cast<std::size_t>(k) >= records_.size()) return false;
    const T& r = records_[static_cast<std::size_t>(k)];
    return r.isActivated && r.entity == &entity;
  }

  static float SquaredDistance(const T& r, const engine::Vec3& position) {
    const engine::Vec3 p = r.entity->transform->position();
    const float dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
    return dx * dx + dy * dy + dz * dz;
  }

  SegmentedArray<T> records_;
};

}  // namespace Mallow
