// Stand-in Java objects: table lookup of fields and methods by name and exact types.
#include "engine/device/stand_in_object.hpp"

namespace engine::android {

// Fields and methods sit in plain lists that are searched in order by name and exact type. Each
// read or call is first written into a reused note and handed to the recorder, then looked up, so
// failed accesses are recorded as well. A matching method receives the boxed arguments as they are
// and must unpack them itself.
StandInObject::StandInObject(std::string className, Recorder recorder)
    : className_(std::move(className)), recorder_(std::move(recorder)) {}

// A name is held once: setting it again replaces both type and value in place, so objects already
// handed out show the change.
void StandInObject::SetField(const std::string& name, JavaType type, JavaValue value) {
  for (Field& f : fields_) {
    if (f.name == name) {
      f.type = type;
      f.value = std::move(value);
      return;
    }
  }
  fields_.push_back(Field{name, type, std::move(value)});
}

// Overloads are allowed and duplicates are not checked; the first entry that matches wins.
void StandInObject::AddMethod(std::string name, std::vector<JavaType> parameters, JavaType returnType,
                              Method method) {
  methods_.push_back(MethodEntry{std::move(name), std::move(parameters), returnType, std::move(method)});
}

std::optional<JavaValue> StandInObject::GetField(std::string_view name, JavaType type) {
  note_.assign("get ").append(className_).append(".").append(name);
  recorder_(note_);
  for (const Field& f : fields_)
    if (f.name == name && f.type == type) return f.value;
  // A field that exists under another type also ends here.
  return std::nullopt;
}

JavaResult StandInObject::Invoke(std::string_view name, std::span<const JavaValue> args, JavaType returnType) {
  // Into the kept note: a call in every frame records without allocating once it has grown.
  note_.assign("call ").append(className_).append(".");
  AppendSignature(note_, name, args);
  recorder_(note_);
  for (const MethodEntry& m : methods_) {
    // The return type is part of the match, so asking for an int from a void method finds nothing.
    if (m.name != name || m.returnType != returnType || m.parameters.size() != args.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < args.size() && match; ++i) {
      // A null reference passes for any object parameter.
      const bool reference = m.parameters[i] == JavaType::String || m.parameters[i] == JavaType::LongArray ||
                             m.parameters[i] == JavaType::Object;
      const JavaType type = TypeOf(args[i]);
      // The type test must come before std::get, which would throw for any other alternative. A
      // null handle thus fits vibrate's long[] parameter, while an int never fits a long.
      const bool nullForObject = reference && type == JavaType::Object && !std::get<std::shared_ptr<JavaObject>>(args[i]);
      match = m.parameters[i] == type || nullForObject;
    }
    if (match) return m.method(args);
  }
  return JavaResult::NoSuchMethod();
}

std::string StandInObject::Members() const {
  std::string s = "fields:";
  for (const Field& f : fields_) s += std::string(" ") + JavaTypeName(f.type) + " " + f.name + ";";
  s += " methods:";
  for (const MethodEntry& m : methods_)
    s += std::string(" ") + JavaTypeName(m.returnType) + " " + Signature(m.name, m.parameters) + ";";
  return s;
}

}  // namespace engine::android
