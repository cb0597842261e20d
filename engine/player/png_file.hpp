// Writes an RGBA picture (top row first) to a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// False with `error` set when the picture is not width x height x 4 bytes or the file cannot be
// written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace engine
