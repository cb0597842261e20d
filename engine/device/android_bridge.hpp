// The bridge to the Android runtime, shaped like the JNI calls games make:
//
//   AndroidJavaClass version("android.os.Build$VERSION");
//   int sdk = version.GetStatic<std::int32_t>("SDK_INT");
//   AndroidJavaClass player(engine::android::kPlayerClass);
//   AndroidJavaObject activity = player.GetStatic<AndroidJavaObject>("currentActivity");
//   AndroidJavaObject vibrator = activity.Call<AndroidJavaObject>("getSystemService", std::string("vibrator"));
//   vibrator.Call("vibrate", std::int64_t{40});
//
// Fields and methods are found by name and exact Java type, as on the device: an int where a
// long is declared finds no method. Anything not found (class, field, method), a method that
// throws, or a call on a null handle, logs an error naming what was asked (and what exists) and
// gives a null/zero result; nothing throws on this side. Behind the bridge is a JavaRuntime: on the desktop the stand-in
// device (desktop_device.hpp); an Android build sets its JNI runtime at start-up.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/device/java_value.hpp"

namespace engine::android {

// The engine's Android player class: its static "currentActivity" is the running activity.
inline constexpr const char* kPlayerClass = "org.sinkhole.engine.Player";

// What a method call gave: its value, or that no such method exists, or the exception it threw.
struct JavaResult {
  enum class Status { Ok, NoSuchMethod, Threw };
  Status status = Status::Ok;
  JavaValue value;     // monostate for void
  std::string thrown;  // the exception's message when it threw

  static JavaResult Ok(JavaValue v = {}) { return {Status::Ok, std::move(v), {}}; }
  static JavaResult NoSuchMethod() { return {Status::NoSuchMethod, {}, {}}; }
  static JavaResult Threw(std::string message) { return {Status::Threw, {}, std::move(message)}; }
};

// An object, or a class (its statics), on the Java side.
class JavaObject {
 public:
  virtual ~JavaObject() = default;
  virtual const std::string& className() const = 0;
  // The field's value; nullopt when there is no field of that name and type.
  virtual std::optional<JavaValue> GetField(std::string_view name, JavaType type) = 0;
  // Calls the method of that name, argument types and return type.
  virtual JavaResult Invoke(std::string_view name, std::span<const JavaValue> args, JavaType returnType) = 0;
  // "fields: ...; methods: ...", for error messages.
  virtual std::string Members() const = 0;
};

// The Android runtime: classes by name.
class JavaRuntime {
 public:
  virtual ~JavaRuntime() = default;
  virtual std::shared_ptr<JavaObject> FindClass(std::string_view name) = 0;  // null when none
};

// The runtime the bridge talks to; null restores the desktop stand-in device.
void SetJavaRuntime(JavaRuntime* runtime);
JavaRuntime& CurrentJavaRuntime();

class AndroidJavaObject;

namespace detail {
template <class T> struct JavaTypeOf;
template <> struct JavaTypeOf<void> { static constexpr JavaType value = JavaType::Void; };
template <> struct JavaTypeOf<bool> { static constexpr JavaType value = JavaType::Boolean; };
template <> struct JavaTypeOf<std::int32_t> { static constexpr JavaType value = JavaType::Int; };
template <> struct JavaTypeOf<std::int64_t> { static constexpr JavaType value = JavaType::Long; };
template <> struct JavaTypeOf<float> { static constexpr JavaType value = JavaType::Float; };
template <> struct JavaTypeOf<double> { static constexpr JavaType value = JavaType::Double; };
template <> struct JavaTypeOf<std::string> { static constexpr JavaType value = JavaType::String; };
template <> struct JavaTypeOf<std::vector<std::int64_t>> { static constexpr JavaType value = JavaType::LongArray; };
template <> struct JavaTypeOf<AndroidJavaObject> { static constexpr JavaType value = JavaType::Object; };

inline JavaValue Box(bool v) { return v; }
inline JavaValue Box(std::int32_t v) { return v; }
inline JavaValue Box(std::int64_t v) { return v; }
inline JavaValue Box(long long v) { return static_cast<std::int64_t>(v); }
inline JavaValue Box(float v) { return v; }
inline JavaValue Box(double v) { return v; }
inline JavaValue Box(const char* v) { return std::string(v); }
inline JavaValue Box(std::string v) { return v; }
inline JavaValue Box(std::string_view v) { return std::string(v); }
inline JavaValue Box(std::vector<std::int64_t> v) { return v; }
JavaValue Box(const AndroidJavaObject& v);

template <class T> T Unbox(std::optional<JavaValue> v);
}  // namespace detail

// A handle of a Java object; null when default-made or when a lookup failed.
class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;
  explicit AndroidJavaObject(std::shared_ptr<JavaObject> object) : object_(std::move(object)) {}

  bool IsNull() const { return !object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // The Java class name; empty for a null handle.
  std::string className() const { return object_ ? object_->className() : std::string(); }
  const std::shared_ptr<JavaObject>& object() const { return object_; }

  // Calls a method returning R (void by default) with boxed arguments (boxed on the stack: a
  // call with number arguments allocates nothing on this side).
  template <class R = void, class... Args>
  R Call(std::string_view method, Args&&... args) const {
    const std::array<JavaValue, sizeof...(Args)> boxed{detail::Box(std::forward<Args>(args))...};
    return Finish<R>(CallRaw(method, boxed, detail::JavaTypeOf<R>::value));
  }
  // Reads a field of type T.
  template <class T>
  T Get(std::string_view field) const {
    return detail::Unbox<T>(GetRaw(field, detail::JavaTypeOf<T>::value));
  }

 protected:
  std::optional<JavaValue> CallRaw(std::string_view method, std::span<const JavaValue> args, JavaType returnType) const;
  std::optional<JavaValue> GetRaw(std::string_view field, JavaType type) const;

  template <class R>
  static R Finish(std::optional<JavaValue> v) {
    if constexpr (std::is_void_v<R>) return;
    else return detail::Unbox<R>(std::move(v));
  }

  std::shared_ptr<JavaObject> object_;
};

// A handle of a Java class by its name ("android.os.Build$VERSION"), for its statics.
class AndroidJavaClass : public AndroidJavaObject {
 public:
  explicit AndroidJavaClass(std::string_view className);

  template <class T>
  T GetStatic(std::string_view field) const {
    return Get<T>(field);
  }
  template <class R = void, class... Args>
  R CallStatic(std::string_view method, Args&&... args) const {
    return Call<R>(method, std::forward<Args>(args)...);
  }
};

namespace detail {
template <class T>
T Unbox(std::optional<JavaValue> v) {
  if constexpr (std::is_same_v<T, AndroidJavaObject>) {
    if (v)
      if (auto* p = std::get_if<std::shared_ptr<JavaObject>>(&*v)) return AndroidJavaObject(*p);
    return AndroidJavaObject();
  } else {
    if (v)
      if (auto* p = std::get_if<T>(&*v)) return *p;
    return T{};
  }
}
}  // namespace detail

}  // namespace engine::android
