// Shader property ids: a name is turned into a small integer once (a process-wide table), so
// per-frame code sets properties by id without hashing strings.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Shader {
 public:
  // The id of a property name: the same name always gives the same id in a process.
  static int PropertyToID(std::string_view name);
  // The name behind an id (empty for an id never handed out).
  static std::string PropertyName(int id);
};

// Ids of the properties the built-in shaders read.
namespace shader_ids {
int Color();  // "_Color": the albedo colour
}  // namespace shader_ids

}  // namespace engine
