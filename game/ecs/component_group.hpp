// Component groups: the typed record that the entity store keeps per entity and group type,
// holding direct references to the components a system walks.
//
// ComponentGroup<> is the abstract record. ComponentGroup<Self, T1, ..., T8> is the generic
// family: fields data1..dataN typed T1*..TN*, filed for every entity that has T1 (the other
// slots are conveniences and may be null). A record that has PrefetchSlots() (the generic ones
// do; a hand-written one may) lets a long walk fetch its components ahead of it.
//
//   struct MoverGroup final : ComponentGroup<MoverGroup, MoverComponent, BodyComponent> {};
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/prefetch.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/ecs/entity.hpp"

namespace Mallow {

template <class... Ts>
class ComponentGroup;

template <>
class ComponentGroup<> {
 public:
  virtual ~ComponentGroup() = default;

  Entity* entity = nullptr;  // the entity whose components this record holds; set by the store
  bool isActivated = true;   // the record is in use

  // The bits an entity must have to be filed in this group type.
  virtual std::int64_t GetTargetBits() const = 0;
  // Fills the record's own fields from the components of `filed`, the entity being filed.
  virtual void Init(Entity& filed) = 0;
  // A new, empty record of the same concrete type.
  virtual std::unique_ptr<ComponentGroup> CreateInstance(Entity& filed) const = 0;

  // CreateInstance, then Init on the new record.
  std::unique_ptr<ComponentGroup> CloneModel(Entity& filed) const {
    std::unique_ptr<ComponentGroup> record = CreateInstance(filed);
    record->Init(filed);
    return record;
  }

 protected:
  ComponentGroup() = default;
  ComponentGroup(const ComponentGroup&) = default;
  ComponentGroup& operator=(const ComponentGroup&) = default;
};

namespace detail {

// The data fields of the generic family, one specialisation per arity.
template <class... Ts>
struct GroupSlots;

template <class T1>
struct GroupSlots<T1> : ComponentGroup<> {
  T1* data1 = nullptr;
  void FillSlots(const Entity& e) { data1 = e.GetComponent<T1>(); }
  void PrefetchSlots() const { engine::PrefetchForWrite(data1); }
};
template <class T1, class T2>
struct GroupSlots<T1, T2> : ComponentGroup<> {
  T1* data1 = nullptr;
  T2* data2 = nullptr;
  void FillSlots(const Entity& e) {
    data1 = e.GetComponent<T1>();
    data2 = e.GetComponent<T2>();
  }
  void PrefetchSlots() const {
    engine::PrefetchForWrite(data1);
    engine::PrefetchForWrite(data2);
  }
};
template <class T1, class T2, class T3>
struct GroupSlots<T1, T2, T3> : GroupSlots<T1, T2> {
  T3* data3 = nullptr;
  void FillSlots(const Entity& e) {
    GroupSlots<T1, T2>::FillSlots(e);
    data3 = e.GetComponent<T3>();
  }
  void PrefetchSlots() const {
    GroupSlots<T1, T2>::PrefetchSlots();
    engine::PrefetchForWrite(data3);
  }
};
template <class T1, class T2, class T3, class T4>
struct GroupSlots<T1, T2, T3, T4> : GroupSlots<T1, T2, T3> {
  T4* data4 = nullptr;
  void FillSlots(const Entity& e) {
    GroupSlots<T1, T2, T3>::FillSlots(e);
    data4 = e.GetComponent<T4>();
  }
  void PrefetchSlots() const {
    GroupSlots<T1, T2, T3>::PrefetchSlots();
    engine::PrefetchForWrite(data4);
  }
};
template <class T1, class T2, class T3, class T4, class T5>
struct GroupSlots<T1, T2, T3, T4, T5> : GroupSlots<T1, T2, T3, T4> {
  T5* data5 = nullptr;
  void FillSlots(const Entity& e) {
    GroupSlots<T1, T2, T3, T4>::FillSlots(e);
    data5 = e.GetComponent<T5>();
  }
  void PrefetchSlots() const {
    GroupSlots<T1, T2, T3, T4>::PrefetchSlots();
    engine::PrefetchForWrite(data5);
  }
};
template <class T1, class T2, class T3, class T4, class T5, class T6>
struct GroupSlots<T1, T2, T3, T4, T5, T6> : GroupSlots<T1, T2, T3, T4, T5> {
  T6* data6 = nullptr;
  void FillSlots(const Entity& e) {
    GroupSlots<T1, T2, T3, T4, T5>::FillSlots(e);
    data6 = e.GetComponent<T6>();
  }
  void PrefetchSlots() const {
    GroupSlots<T1, T2, T3, T4, T5>::PrefetchSlots();
    engine::PrefetchForWrite(data6);
  }
};
template <class T1, class T2, class T3, class T4, class T5, class T6, class T7>
struct GroupSlots<T1, T2, T3, T4, T5, T6, T7> : GroupSlots<T1, T2, T3, T4, T5, T6> {
  T7* data7 = nullptr;
  void FillSlots(const Entity& e) {
    GroupSlots<T1, T2, T3, T4, T5, T6>::FillSlots(e);
    data7 = e.GetComponent<T7>();
  }
  void PrefetchSlots() const {
    GroupSlots<T1, T2, T3, T4, T5, T6>::PrefetchSlots();
    engine::PrefetchForWrite(data7);
  }
};
template <class T1, class T2, class T3, class T4, class T5, class T6, class T7, class T8>
struct GroupSlots<T1, T2, T3, T4, T5, T6, T7, T8> : GroupSlots<T1, T2, T3, T4, T5, T6, T7> {
  T8* data8 = nullptr;
  void FillSlots(const Entity& e) {
    GroupSlots<T1, T2, T3, T4, T5, T6, T7>::FillSlots(e);
    data8 = e.GetComponent<T8>();
  }
  void PrefetchSlots() const {
    GroupSlots<T1, T2, T3, T4, T5, T6, T7>::PrefetchSlots();
    engine::PrefetchForWrite(data8);
  }
};

}  // namespace detail

template <class T, class T1, class... Rest>
class ComponentGroup<T, T1, Rest...> : public detail::GroupSlots<T1, Rest...> {
  static_assert(sizeof...(Rest) < 8, "a generic component group has one to eight component slots");

 public:
  // Membership depends on the first component type alone.
  std::int64_t GetTargetBits() const override { return ECSDefinition::GetComponentBit<T1>(); }
  // Each slot from the entity's component of its type, in slot order; absent ones stay null.
  void Init(Entity& filed) override { this->FillSlots(filed); }
  std::unique_ptr<ComponentGroup<>> CreateInstance(Entity& /*entity*/) const override {
    return std::make_unique<T>();
  }
};

}  // namespace Mallow
