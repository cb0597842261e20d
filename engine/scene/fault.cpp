// Fault reports: the text of a caught exception, who threw it, and the once-per-message rule.
#include "engine/scene/fault.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine::fault {

namespace {

// Enough for every distinct fault a run is likely to have; past it, one line says so and the
// rest are counted only (a fault whose message changes every frame must not grow memory).
constexpr std::size_t kMaxDistinct = 256;
constexpr std::size_t kMaxMessageChars = 300;  // an exception's text comes from anywhere

std::uint64_t g_count = 0;
std::unordered_set<std::string>& Logged() {
  static std::unordered_set<std::string> logged;
  return logged;
}

std::string WhatOf(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
    return "(no exception)";
  } catch (const std::exception& e) {
    std::string what = e.what();
    if (what.size() > kMaxMessageChars) what = what.substr(0, kMaxMessageChars) + "...";
    return TypeName(typeid(e)) + ": " + what;
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

}  // namespace

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string Describe(const SceneBehaviour& behaviour, std::string_view callback) {
  std::string who = std::string(callback) + " of " + TypeName(typeid(behaviour));
  if (const SceneObject* o = behaviour.sceneObject()) who += " on '" + o->name() + "'";
  return who;
}

void Report(std::string_view who, std::exception_ptr error, std::string_view then) {
  ++g_count;
  std::string line = std::string(who) + " threw " + WhatOf(error) + "; " + std::string(then);
  auto& logged = Logged();
  if (logged.count(line)) return;
  if (logged.size() >= kMaxDistinct) {
    if (logged.size() == kMaxDistinct) {
      logged.insert("");  // marks the notice as given
      log::Error("more faults of other kinds follow; they are no longer logged");
    }
    return;
  }
  logged.insert(line);
  log::Error(line);
}

std::uint64_t Count() { return g_count; }

}  // namespace engine::fault
