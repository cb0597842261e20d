// The store's default place, following the XDG base-directory rules.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/storage/key_value_store.hpp"

namespace engine {

std::filesystem::path DefaultStorePath() {
  const std::filesystem::path file = std::filesystem::path("sinkhole") / "store.db";
  // A relative XDG_DATA_HOME is invalid under the XDG rules and is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg / file;
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  std::filesystem::path base = home && home[0] ? std::filesystem::path(home) : std::filesystem::path(".");
  return base / ".local" / "share" / file;
}

}  // namespace engine
