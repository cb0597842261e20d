// PNG writing through stb_image_write (its implementation comes with Debian's libstb).
#include "engine/player/png_file.hpp"

#include <stb/stb_image_write.h>

namespace engine {

// Checks that the vector holds exactly four bytes per pixel before stb gets a bare pointer and
// cannot know its length; failures come back as false with a message.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
    *error = "picture of " + std::to_string(rgba.size()) + " bytes is not " + std::to_string(width) + " x " +
             std::to_string(height) + " RGBA";
    return false;
  }
  // The last argument is the bytes per row, without padding: 2160 for a width of 540.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace engine
