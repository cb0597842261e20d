// A Java object (or class) of the desktop stand-in device: fields and methods from tables, and a
// note of every access for the device's record of bridge calls.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/device/android_bridge.hpp"

namespace engine::android {

class StandInObject : public JavaObject {
 public:
  using Method = std::function<JavaResult(std::span<const JavaValue> args)>;
  // Hears each access as text ("call android.os.SystemVibrator.vibrate(long)"); the text is
  // only valid during the call.
  using Recorder = std::function<void(std::string_view)>;

  StandInObject(std::string className, Recorder recorder);

  // A field of `type` holding `value` (a field of that name is replaced).
  void SetField(const std::string& name, JavaType type, JavaValue value);
  void AddMethod(std::string name, std::vector<JavaType> parameters, JavaType returnType, Method method);

  const std::string& className() const override { return className_; }
  std::optional<JavaValue> GetField(std::string_view name, JavaType type) override;
  JavaResult Invoke(std::string_view name, std::span<const JavaValue> args, JavaType returnType) override;
  std::string Members() const override;

 private:
  struct Field {
    std::string name;
    JavaType type;
    JavaValue value;
  };
  struct MethodEntry {
    std::string name;
    std::vector<JavaType> parameters;
    JavaType returnType;
    Method method;
  };

  std::string className_;
  Recorder recorder_;
  std::string note_;  // the access being recorded, its storage kept from call to call
  std::vector<Field> fields_;
  std::vector<MethodEntry> methods_;
};

}  // namespace engine::android
