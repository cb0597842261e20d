// The process-wide table of shader property names and their ids.
#include "engine/render/shader_property.hpp"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
// Hands out property ids in order of first request: an id is the index of its name in names, while
// ids maps the name back to it, and one mutex guards both. Entries are not removed, so an id stays
// valid.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  const int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(t.names.back(), id);
  return id;
}

std::string Shader::PropertyName(int id) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (id < 0 || id >= static_cast<int>(t.names.size())) return {};
  // Returned by value, since a later insertion may reallocate names once the lock is gone.
  return t.names[static_cast<std::size_t>(id)];
}

namespace shader_ids {
int Color() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
}  // namespace shader_ids

}  // namespace engine
