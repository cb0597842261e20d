// A key as the SDK stand-ins write it in the log: enough to tell keys apart, never the key.
#pragma once

#include <algorithm>
#include <string>

namespace engine::sdk {

inline std::string MaskedKey(const std::string& key) {
  const std::string head = key.substr(0, std::min<std::size_t>(3, key.size() / 3));
  return "'" + head + "...' (" + std::to_string(key.size()) + " characters)";
}

}  // namespace engine::sdk
