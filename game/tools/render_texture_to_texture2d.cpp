// RenderTextureToTexture2D: the format table and the read-back.
#include "game/tools/render_texture_to_texture2d.hpp"

#include "engine/core/log.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture2d.hpp"

namespace Mallow {

std::unique_ptr<engine::Texture2D> RenderTextureToTexture2D::Convert(engine::RenderTexture* renderTexture) {
  if (!renderTexture) {
    engine::log::Error("RenderTextureToTexture2D.Convert: no render texture");
    return nullptr;
  }
  using engine::RenderTextureFormat;
  using engine::TextureFormat;
  switch (renderTexture->format()) {
    case RenderTextureFormat::ARGB32:
      return Convert(renderTexture, TextureFormat::ARGB32);
    case RenderTextureFormat::ARGBHalf:
      return Convert(renderTexture, TextureFormat::RGBAHalf);
    case RenderTextureFormat::ARGBFloat:
      return Convert(renderTexture, TextureFormat::RGBAFloat);
    case RenderTextureFormat::ARGBInt:
      return Convert(renderTexture, TextureFormat::RGBA32);
    default:
      engine::log::Warning("Unsuported RenderTextureFormat.");
      return Convert(renderTexture, TextureFormat::ARGB32);
  }
}

std::unique_ptr<engine::Texture2D> RenderTextureToTexture2D::Convert(engine::RenderTexture* renderTexture,
                                                                     engine::TextureFormat format) {
  const int width = renderTexture->width();
  const int height = renderTexture->height();
  auto texture = std::make_unique<engine::Texture2D>(width, height, format, /*mipChain=*/false, /*linear=*/false);
  engine::RenderTexture::SetActive(renderTexture);
  texture->ReadPixels({0, 0, width, height}, 0, 0);
  engine::RenderTexture::SetActive(nullptr);
  return texture;
}

}  // namespace Mallow
