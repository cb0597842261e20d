// RenderTextureToTexture2D: the format table and the read-back.
#include "game/tools/render_texture_to_texture2d.hpp"

#include "engine/core/log.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture2d.hpp"

namespace Mallow {

// Reads a render texture back into a new CPU-side texture in two steps. This overload picks the
// texel format from the source's own format, and the private one allocates the texture and copies
// the pixels. Null is stopped here, so the private overload may dereference its pointer without a
// check.
std::unique_ptr<engine::Texture2D> RenderTextureToTexture2D::Convert(engine::Runtime& runtime, engine::RenderTexture* renderTexture) {
  if (!renderTexture) {
    engine::log::Error("RenderTextureToTexture2D.Convert: no render texture");
    return nullptr;
  }
  using engine::RenderTextureFormat;
  using engine::TextureFormat;
  switch (renderTexture->format()) {
    case RenderTextureFormat::ARGB32:
      return Convert(runtime, renderTexture, TextureFormat::ARGB32);
    case RenderTextureFormat::ARGBHalf:
      return Convert(runtime, renderTexture, TextureFormat::RGBAHalf);
    case RenderTextureFormat::ARGBFloat:
      return Convert(runtime, renderTexture, TextureFormat::RGBAFloat);
    case RenderTextureFormat::ARGBInt:
      return Convert(runtime, renderTexture, TextureFormat::RGBA32);
    default:
      engine::log::Warning("Unsuported RenderTextureFormat.");
      return Convert(runtime, renderTexture, TextureFormat::ARGB32);
  }
}

std::unique_ptr<engine::Texture2D> RenderTextureToTexture2D::Convert(engine::Runtime& runtime,
                                                                     engine::RenderTexture* renderTexture,
                                                                     engine::TextureFormat format) {
  const int width = renderTexture->width();
  const int height = renderTexture->height();
  auto texture = std::make_unique<engine::Texture2D>(width, height, format, /*mipChain=*/false, /*linear=*/false);
  // ReadPixels takes its texels from the active target, so the source has to be bound before the
  // copy.
  engine::RenderTexture::SetActive(runtime, renderTexture);
  texture->ReadPixels(runtime, {0, 0, width, height}, 0, 0);
  // The target that was active before the call is not restored; a caller in the middle of drawing
  // must bind its own again.
  engine::RenderTexture::SetActive(runtime, nullptr);
  return texture;
}

}  // namespace Mallow
