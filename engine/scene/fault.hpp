// Faults contained at the engine's edge: an exception thrown by a behaviour's callback, a
// routine's step or a game system's update ends that call, is logged, and the frame goes on.
//
//   engine::fault::Guard(b, "Update", [&] { b->Update(); });
//
// Each distinct message (who threw and what it said) is logged once, as an error line: a fault
// that repeats every frame shows once instead of flooding the log. Count() counts every fault,
// logged or not.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class SceneBehaviour;

namespace fault {

// Logs `error` (a caught exception) for `who` (for example "Update of Hole on 'hole'"), once per
// distinct text; `then` says what follows ("the frame goes on").
void Report(std::string_view who, std::exception_ptr error, std::string_view then = "the frame goes on");

// "Update of GameMainUpdater on 'GameMain'".
std::string Describe(const SceneBehaviour& behaviour, std::string_view callback);
// A type's name as the code spells it ("Mallow::GameMainUpdater").
std::string TypeName(const std::type_info& type);

// Faults reported since the start of the process.
std::uint64_t Count();

// Runs `call` (one callback of `behaviour`), containing what it throws.
template <class F>
void Guard(SceneBehaviour& behaviour, std::string_view callback, F&& call) noexcept {
  try {
    call();
  } catch (...) {
    Report(Describe(behaviour, callback), std::current_exception());
  }
}

}  // namespace fault
}  // namespace engine
