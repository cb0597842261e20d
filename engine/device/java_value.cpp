// Java type names and method signatures of boxed bridge values.
#include "engine/device/java_value.hpp"

namespace engine::android {

// Boxed values are mapped to Java types, and types to the names used in call records and error
// messages. The cases follow the order of the alternatives in JavaValue, so a change to that
// variant must be matched here. The default covers object references, null ones included.
JavaType TypeOf(const JavaValue& value) {
  switch (value.index()) {
    case 0: return JavaType::Void;
    case 1: return JavaType::Boolean;
    case 2: return JavaType::Int;
    case 3: return JavaType::Long;
    case 4: return JavaType::Float;
    case 5: return JavaType::Double;
    case 6: return JavaType::String;
    case 7: return JavaType::LongArray;
    default: return JavaType::Object;
  }
}

const char* JavaTypeName(JavaType type) {
  switch (type) {
    case JavaType::Void: return "void";
    case JavaType::Boolean: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::Float: return "float";
    case JavaType::Double: return "double";
    case JavaType::String: return "java.lang.String";
    case JavaType::LongArray: return "long[]";
    case JavaType::Object: return "java.lang.Object";
  }
  // Reached only by a value outside the enum, since every enumerator returns above.
  return "?";
}

std::string Signature(const std::string& method, const std::vector<JavaType>& parameters) {
  std::string s = method + "(";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i) s += ", ";
    s += JavaTypeName(parameters[i]);
  }
  return s + ")";
}

// Types come from the boxed arguments, not from a declaration, so a null passed for a long[]
// prints as java.lang.Object.
void AppendSignature(std::string& out, std::string_view method, std::span<const JavaValue> args) {
  out.append(method).append("(");
  for (std::size_t i = 0; i < args.size(); ++i) out.append(i ? ", " : "").append(JavaTypeName(TypeOf(args[i])));
  out.append(")");
}

}  // namespace engine::android
