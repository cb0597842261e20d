// Boxed values that cross the bridge to the Android runtime, typed as Java types are: a C++
// int32_t is a Java int, int64_t a long, std::vector<int64_t> a long[], and so on, so that a
// method is found by its exact signature as on the device.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::android {

class JavaObject;

enum class JavaType { Void, Boolean, Int, Long, Float, Double, String, LongArray, Object };

// Null object references are an Object of nullptr.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               std::vector<std::int64_t>, std::shared_ptr<JavaObject>>;

JavaType TypeOf(const JavaValue& value);
// "int", "long[]", "java.lang.String"...
const char* JavaTypeName(JavaType type);
// "vibrate(long[], int)".
std::string Signature(const std::string& method, const std::vector<JavaType>& parameters);
// Appends the signature of a call with these arguments, "vibrate(long[], int)", to `out`: a
// caller that keeps `out` from call to call formats without allocating once it has grown.
void AppendSignature(std::string& out, std::string_view method, std::span<const JavaValue> args);

}  // namespace engine::android
