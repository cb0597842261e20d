// Texel layouts per format, channel quantisation and the packed texel store.
#include "engine/render/texture_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/packing.hpp>

namespace engine {

// Maps each format to a channel type and count, and stores texels tightly packed in a byte vector
// by that layout. Writes convert floats through ToUNorm8, packHalf1x16 or ToInt and Get converts
// back, so a value read may differ from the one written; QuantizeChannel gives the same round trip
// without a buffer. Integer access copies directly for Int layouts and goes through floats for the
// others. At does no range check, so callers must keep coordinates inside the allocated size.
int TexelLayout::bytesPerChannel() const {
  switch (type) {
    case TexelType::UNorm8: return 1;
    case TexelType::Half: return 2;
    case TexelType::Float: return 4;
    case TexelType::Int: return 4;
  }
  return 4;
}

TexelLayout LayoutOf(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::ARGB32: return {TexelType::UNorm8, 4};
    case RenderTextureFormat::ARGBHalf: return {TexelType::Half, 4};
    case RenderTextureFormat::ARGBFloat: return {TexelType::Float, 4};
    case RenderTextureFormat::ARGBInt: return {TexelType::Int, 4};
    case RenderTextureFormat::RHalf: return {TexelType::Half, 1};
    case RenderTextureFormat::RGHalf: return {TexelType::Half, 2};
    case RenderTextureFormat::RFloat: return {TexelType::Float, 1};
    case RenderTextureFormat::RGFloat: return {TexelType::Float, 2};
    case RenderTextureFormat::R8: return {TexelType::UNorm8, 1};
    case RenderTextureFormat::RInt: return {TexelType::Int, 1};
    case RenderTextureFormat::Depth: return {TexelType::Float, 1};
  }
  return {};
}

// ARGB32 and RGBA32 get the same layout: Get and Set index channels directly, so both lie in
// memory as red, green, blue, alpha whatever the name says.
TexelLayout LayoutOf(TextureFormat format) {
  switch (format) {
    case TextureFormat::ARGB32: return {TexelType::UNorm8, 4};
    case TextureFormat::RGBA32: return {TexelType::UNorm8, 4};
    case TextureFormat::RGB24: return {TexelType::UNorm8, 3};
    case TextureFormat::R8: return {TexelType::UNorm8, 1};
    case TextureFormat::RHalf: return {TexelType::Half, 1};
    case TextureFormat::RGHalf: return {TexelType::Half, 2};
    case TextureFormat::RGBAHalf: return {TexelType::Half, 4};
    case TextureFormat::RFloat: return {TexelType::Float, 1};
    case TextureFormat::RGFloat: return {TexelType::Float, 2};
    case TextureFormat::RGBAFloat: return {TexelType::Float, 4};
  }
  return {};
}

const char* ToString(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::ARGB32: return "ARGB32";
    case RenderTextureFormat::ARGBHalf: return "ARGBHalf";
    case RenderTextureFormat::ARGBFloat: return "ARGBFloat";
    case RenderTextureFormat::ARGBInt: return "ARGBInt";
    case RenderTextureFormat::RHalf: return "RHalf";
    case RenderTextureFormat::RGHalf: return "RGHalf";
    case RenderTextureFormat::RFloat: return "RFloat";
    case RenderTextureFormat::RGFloat: return "RGFloat";
    case RenderTextureFormat::R8: return "R8";
    case RenderTextureFormat::RInt: return "RInt";
    case RenderTextureFormat::Depth: return "Depth";
  }
  return "?";
}

const char* ToString(TextureFormat format) {
  switch (format) {
    case TextureFormat::ARGB32: return "ARGB32";
    case TextureFormat::RGBA32: return "RGBA32";
    case TextureFormat::RGB24: return "RGB24";
    case TextureFormat::R8: return "R8";
    case TextureFormat::RHalf: return "RHalf";
    case TextureFormat::RGHalf: return "RGHalf";
    case TextureFormat::RGBAHalf: return "RGBAHalf";
    case TextureFormat::RFloat: return "RFloat";
    case TextureFormat::RGFloat: return "RGFloat";
    case TextureFormat::RGBAFloat: return "RGBAFloat";
  }
  return "?";
}

namespace {

std::uint8_t ToUNorm8(float v) {
  if (!(v > 0.0f)) return 0;  // negatives and NaN
  if (v >= 1.0f) return 255;
  // Rounds to the nearest step, halves upwards: 0.5 gives 127.5 and so 128.
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Truncates towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN and out-of-range values are dealt
// with first because converting them to an integer is undefined behaviour.
std::int32_t ToInt(float v) {
  if (std::isnan(v)) return 0;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  return static_cast<std::int32_t>(std::clamp(v, -kMax, kMax));
}

}  // namespace

float QuantizeChannel(TexelType type, float v) {
  switch (type) {
    case TexelType::UNorm8: return ToUNorm8(v) / 255.0f;
    case TexelType::Half: return glm::unpackHalf1x16(glm::packHalf1x16(v));
    case TexelType::Float: return v;
    case TexelType::Int: return static_cast<float>(ToInt(v));
  }
  return v;
}

// Negative sides become 0 before the cast to size_t, where they would turn into huge counts.
// assign rewrites every byte, so a repeated call also starts from zeroed texels.
void TexelBuffer::Allocate(int width, int height, TexelLayout layout) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  layout_ = layout;
  bytes_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                    static_cast<std::size_t>(layout_.bytesPerTexel()),
                0);
}

void TexelBuffer::Free() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  width_ = height_ = 0;
}

// Rows follow one another without padding, from y = 0: at width 4 with 4-byte texels, (1, 2)
// starts at byte (2 * 4 + 1) * 4 = 36.
std::uint8_t* TexelBuffer::At(int x, int y) {
  return bytes_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(x)) *
                             static_cast<std::size_t>(layout_.bytesPerTexel());
}
const std::uint8_t* TexelBuffer::At(int x, int y) const {
  return const_cast<TexelBuffer*>(this)->At(x, y);
}

Vec4 TexelBuffer::Get(int x, int y) const {
  // Channels the layout lacks keep these values, so a one-channel Float texel holding 0.5 reads as
  // (0.5, 0, 0, 1).
  Vec4 out(0.0f, 0.0f, 0.0f, 1.0f);
  const std::uint8_t* p = At(x, y);
  for (int c = 0; c < layout_.channels; ++c) {
    switch (layout_.type) {
      case TexelType::UNorm8: out[c] = p[c] / 255.0f; break;
      case TexelType::Half: {
        std::uint16_t h;
        // Copied with memcpy because reading the byte store through a cast uint16_t pointer would
        // break the aliasing rules.
        std::memcpy(&h, p + 2 * c, 2);
        out[c] = glm::unpackHalf1x16(h);
        break;
      }
      case TexelType::Float: std::memcpy(&out[c], p + 4 * c, 4); break;
      case TexelType::Int: {
        std::int32_t i;
        std::memcpy(&i, p + 4 * c, 4);
        out[c] = static_cast<float>(i);
        break;
      }
    }
  }
  return out;
}

glm::ivec4 TexelBuffer::GetInt(int x, int y) const {
  // Other layouts go through Get and lose the fraction: an 8-bit channel gives 1 only when it is
  // stored as 255, else 0.
  if (layout_.type != TexelType::Int) {
    const Vec4 v = Get(x, y);
    return {ToInt(v.x), ToInt(v.y), ToInt(v.z), ToInt(v.w)};
  }
  glm::ivec4 out(0, 0, 0, 1);
  // Copied without passing through float, which cannot hold every integer beyond 2^24: 16777217
  // would come back as 16777216.
  std::memcpy(&out[0], At(x, y), static_cast<std::size_t>(4 * layout_.channels));
  return out;
}

void TexelBuffer::Set(int x, int y, const Vec4& value) {
  std::uint8_t* p = At(x, y);
  for (int c = 0; c < layout_.channels; ++c) {
    switch (layout_.type) {
      case TexelType::UNorm8: p[c] = ToUNorm8(value[c]); break;
      case TexelType::Half: {
        const std::uint16_t h = glm::packHalf1x16(value[c]);
        std::memcpy(p + 2 * c, &h, 2);
        break;
      }
      case TexelType::Float: std::memcpy(p + 4 * c, &value[c], 4); break;
      case TexelType::Int: {
        const std::int32_t i = ToInt(value[c]);
        std::memcpy(p + 4 * c, &i, 4);
        break;
      }
    }
  }
}

void TexelBuffer::SetInt(int x, int y, const glm::ivec4& value) {
  // The integers are taken as float values here, so 1 in an 8-bit format is stored as 255, as is
  // anything larger.
  if (layout_.type != TexelType::Int) {
    Set(x, y, Vec4(value));
    return;
  }
  std::memcpy(At(x, y), &value[0], static_cast<std::size_t>(4 * layout_.channels));
}

void TexelBuffer::Fill(const Vec4& value) {
  if (empty()) return;
  // The value is converted once and the finished bytes are then copied to the other texels, so
  // each holds an identical pattern.
  Set(0, 0, value);
  const std::size_t texel = static_cast<std::size_t>(layout_.bytesPerTexel());
  for (std::size_t off = texel; off < bytes_.size(); off += texel)
    std::memcpy(bytes_.data() + off, bytes_.data(), texel);
}

}  // namespace engine
