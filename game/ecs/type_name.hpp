// The name of a type as the code spells it ("HoleComponent", "Mallow::LifeTimeGroup"), known at
// compile time: for error messages and the event trace.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>

// Outside Mallow, so that the compiler spells Mallow's types with their namespace.
namespace mallow_type_name {
template <class T>
constexpr std::string_view Of() {
  // g++: "... Of() [with T = Foo; std::string_view = ...]"; clang: "... [T = Foo]".
  constexpr std::string_view pretty = __PRETTY_FUNCTION__;
  constexpr std::string_view marker = "T = ";
  constexpr std::size_t start = pretty.find(marker) + marker.size();
  constexpr std::size_t end = pretty.find_first_of(";]", start);
  return pretty.substr(start, end - start);
}
}  // namespace mallow_type_name

namespace Mallow {

template <class T>
constexpr std::string_view TypeName() {
  return mallow_type_name::Of<T>();
}

// The demangled name of a type known only at run time.
std::string ReadableTypeName(std::type_index type);

}  // namespace Mallow
