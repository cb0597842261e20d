// Texel formats of render textures and CPU textures, and the texel store both keep their data in.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// Formats of a render texture's colour buffer. Depth has no colour: its one channel is depth.
enum class RenderTextureFormat {
  ARGB32,     // 4 x 8-bit unsigned normalised
  ARGBHalf,   // 4 x 16-bit float
  ARGBFloat,  // 4 x 32-bit float
  ARGBInt,    // 4 x 32-bit signed integer
  RHalf,
  RGHalf,
  RFloat,
  RGFloat,
  R8,
  RInt,
  Depth,
  Default = ARGB32,
};

// Formats of a CPU-side texture. ARGB32 and RGBA32 hold the same values in a different byte
// order on the GPU; here both keep red, green, blue, alpha.
enum class TextureFormat { ARGB32, RGBA32, RGB24, R8, RHalf, RGHalf, RGBAHalf, RFloat, RGFloat, RGBAFloat };

// How one channel is stored, and so which values it can hold.
enum class TexelType : std::uint8_t {
  UNorm8,  // 0..1 in steps of 1/255
  Half,    // IEEE half precision
  Float,   // IEEE single precision
  Int,     // 32-bit signed integer
};

struct TexelLayout {
  TexelType type = TexelType::UNorm8;
  int channels = 4;  // red first: 1 = R, 2 = RG, 3 = RGB, 4 = RGBA
  int bytesPerChannel() const;
  int bytesPerTexel() const { return bytesPerChannel() * channels; }
};

TexelLayout LayoutOf(RenderTextureFormat format);
TexelLayout LayoutOf(TextureFormat format);
const char* ToString(RenderTextureFormat format);
const char* ToString(TextureFormat format);

// The value a channel of `type` keeps when `v` is written to it.
float QuantizeChannel(TexelType type, float v);

// width x height texels of one layout, row 0 at the bottom, packed as the layout says.
// Reads of channels the layout lacks give 0 for red, green and blue and 1 for alpha; float
// values written to an integer channel are truncated toward zero (as a GPU converts them).
class TexelBuffer {
 public:
  void Allocate(int width, int height, TexelLayout layout);  // every texel zero
  void Free();
  bool empty() const { return bytes_.empty(); }

  int width() const { return width_; }
  int height() const { return height_; }
  const TexelLayout& layout() const { return layout_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Callers check Contains first.
  Vec4 Get(int x, int y) const;
  glm::ivec4 GetInt(int x, int y) const;
  void Set(int x, int y, const Vec4& value);
  void SetInt(int x, int y, const glm::ivec4& value);
  void Fill(const Vec4& value);

 private:
  std::uint8_t* At(int x, int y);
  const std::uint8_t* At(int x, int y) const;

  int width_ = 0;
  int height_ = 0;
  TexelLayout layout_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
