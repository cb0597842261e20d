// Copies a finished render texture into a CPU-side texture, so that it can be stored.
#pragma once

#include <memory>

#include "engine/render/texture_format.hpp"

namespace engine {
class RenderTexture;
class Runtime;
class Texture2D;
}  // namespace engine

namespace Mallow {

class RenderTextureToTexture2D {
 public:
  RenderTextureToTexture2D() = delete;

  // A CPU texture of the render texture's size in the matching format: 8-bit ARGB -> 8-bit
  // ARGB, half-float ARGB -> half-float RGBA, float ARGB -> float RGBA, integer ARGB -> 8-bit
  // RGBA; any other format -> 8-bit ARGB after the warning "Unsuported RenderTextureFormat.".
  // Null (with an error) for no texture. The texels are read through `runtime`'s active target.
  static std::unique_ptr<engine::Texture2D> Convert(engine::Runtime& runtime, engine::RenderTexture* renderTexture);

 private:
  // No mipmaps, not linear; read from the render texture as the active target, then no target
  // is active. The pixels are not applied for a GPU copy.
  static std::unique_ptr<engine::Texture2D> Convert(engine::Runtime& runtime, engine::RenderTexture* renderTexture,
                                                    engine::TextureFormat format);
};

}  // namespace Mallow
