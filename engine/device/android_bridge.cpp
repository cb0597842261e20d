// The bridge's handles: class lookup, field reads and method calls, with errors for what is missing.
#include "engine/device/android_bridge.hpp"

#include "engine/core/log.hpp"
#include "engine/device/desktop_device.hpp"

namespace engine::android {

namespace {
// These handles turn typed C++ calls into lookups on whichever JavaRuntime is current. A class
// handle finds its object once, when it is built, and later calls and reads go straight to that
// object. Failures are logged here and come back as nullopt, which the header's Unbox turns into a
// zero value or a null handle.
JavaRuntime* g_runtime = nullptr;

// An empty method name leaves only the bracketed types, such as "(long[], int)", for the error
// texts.
std::string ArgTypes(std::span<const JavaValue> args) {
  std::string s;
  AppendSignature(s, "", args);
  return s;
}
}  // namespace

// The pointer is not owned, so the runtime must outlive its use here. Handles made earlier keep
// the objects they already hold.
void SetJavaRuntime(JavaRuntime* runtime) { g_runtime = runtime; }

JavaRuntime& CurrentJavaRuntime() { return g_runtime ? *g_runtime : DesktopDevice::Instance(); }

// A null handle boxes as an Object holding nullptr, not as monostate, so it still counts as a
// reference argument.
JavaValue detail::Box(const AndroidJavaObject& v) { return v.object(); }

std::optional<JavaValue> AndroidJavaObject::CallRaw(std::string_view method, std::span<const JavaValue> args,
                                                    JavaType returnType) const {
  if (!object_) {
    log::Error("android bridge: call of " + std::string(method) + ArgTypes(args) + " on a null object");
    return std::nullopt;
  }
  JavaResult result = object_->Invoke(method, args, returnType);
  switch (result.status) {
    case JavaResult::Status::Ok: return std::move(result.value);
    case JavaResult::Status::NoSuchMethod:
      log::Error("android bridge: " + object_->className() + " has no method " + JavaTypeName(returnType) + " " +
                 std::string(method) + ArgTypes(args) + " (" + object_->Members() + ")");
      break;
    case JavaResult::Status::Threw:
      log::Error("android bridge: " + object_->className() + "." + std::string(method) + ArgTypes(args) +
                 " threw " + result.thrown);
      break;
  }
  return std::nullopt;
}

std::optional<JavaValue> AndroidJavaObject::GetRaw(std::string_view field, JavaType type) const {
  if (!object_) {
    log::Error("android bridge: read of field '" + std::string(field) + "' on a null object");
    return std::nullopt;
  }
  std::optional<JavaValue> value = object_->GetField(field, type);
  if (!value)
    log::Error("android bridge: " + object_->className() + " has no field " + JavaTypeName(type) + " " +
               std::string(field) + " (" + object_->Members() + ")");
  return value;
}

// A failed lookup leaves object_ null, so each later access through this handle logs its own
// error.
AndroidJavaClass::AndroidJavaClass(std::string_view className) {
  object_ = CurrentJavaRuntime().FindClass(className);
  if (!object_) log::Error("android bridge: no class '" + std::string(className) + "'");
}

}  // namespace engine::android
