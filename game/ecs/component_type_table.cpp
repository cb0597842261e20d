// Component type ids and bits, with the 64-type limit.
#include "game/ecs/component_type_table.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace Mallow {

// Gives each component type the next dense id and stores the id, its one-bit mask and its name
// together. Add fills all three containers, while Id and Bit each read their own map and share one
// throw that spells the type readably.
std::string ReadableTypeName(std::type_index type) {
  int status = 0;
  // The demangler returns a malloc'ed buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

namespace {
[[noreturn]] void ThrowUnknown(std::type_index type) {
  throw std::out_of_range("ECSDefinition: " + ReadableTypeName(type) + " is not a registered component type");
}
}  // namespace

int ComponentTypeTable::Add(std::type_index type, std::string_view name) {
  // Tested before the limit, so a repeated type is reported as such even in a full table.
  if (ids_.count(type)) {
    throw std::logic_error("ECSDefinition: component type " + std::string(name) + " is registered twice");
  }
  if (size() >= kMaxTypes) {
    throw std::length_error("ECSDefinition: cannot register component type " + std::string(name) +
                            ": an entity's component set has 64 bits and all are taken");
  }
  // Read before the name is appended, since size() counts names_: the third type gets id 2 and
  // mask 4.
  const int id = size();
  ids_.emplace(type, id);
  bits_.emplace(type, BitOf(id));
  names_.emplace_back(name);
  return id;
}

int ComponentTypeTable::Id(std::type_index type) const {
  auto it = ids_.find(type);
  if (it == ids_.end()) ThrowUnknown(type);
  return it->second;
}

std::int64_t ComponentTypeTable::Bit(std::type_index type) const {
  auto it = bits_.find(type);
  if (it == bits_.end()) ThrowUnknown(type);
  return it->second;
}

void ComponentTypeTable::Clear() {
  ids_.clear();
  bits_.clear();
  names_.clear();
}

}  // namespace Mallow
