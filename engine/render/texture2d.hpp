// A texture kept in CPU memory: pixels set and read one by one, copied from a render target,
// encoded to PNG. Apply() marks the pixels as the ones a GPU copy should take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/texture_format.hpp"

namespace engine {

class RenderTexture;
class Runtime;

// A rectangle of whole pixels, (x, y) its lower-left corner.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What GetPixel and SetPixel do with coordinates outside the texture.
enum class TextureWrapMode { Repeat, Clamp };

class Texture2D {
 public:
  // Sizes below 1 are taken as 1 (with an error logged). Pixels start as zero.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
            bool linear = false);

  std::string name;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  // Mip levels a GPU copy carries: 1 without a mip chain, else down to 1 x 1.
  int mipmapCount() const;
  // Whether the colours are linear rather than sRGB-encoded.
  bool isLinear() const { return linear_; }

  // Colours as red, green, blue, alpha; channels the format lacks read 0 (alpha 1).
  Vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Vec4& color);
  // Every pixel, row by row from the bottom.
  std::vector<Vec4> GetPixels() const;
  // False, with an error logged, unless `colors` has width x height entries.
  bool SetPixels(const std::vector<Vec4>& colors);

  // Copies `source` of `runtime`'s active render target (RenderTexture::active) to this texture with
  // its lower-left corner at (destX, destY), each value stored as this format keeps it. Parts of
  // the rectangle outside either texture are skipped with an error logged; with no active render
  // target nothing is read and an error is logged.
  void ReadPixels(Runtime& runtime, const PixelRect& source, int destX, int destY);

  // Marks the pixels as changed for the GPU copy.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  std::uint64_t version() const { return version_; }
  bool isReadable() const { return readable_; }

  // The pixels as a PNG file's bytes (top row first, 8 bits per channel, values clamped to 0..1):
  // grey for one channel, RGB for RGB24, RGBA otherwise. Empty when encoding fails.
  std::vector<std::uint8_t> EncodeToPNG() const;

 private:
  bool Wrap(int& x, int& y) const;

  int width_;
  int height_;
  TextureFormat format_;
  bool mipChain_;
  bool linear_;
  bool readable_ = true;
  TexelBuffer pixels_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
