// A render target: a colour buffer of one format and an optional depth buffer.
//
// Its texels live in CPU memory, in the format's own precision (8-bit formats keep 0..255 steps,
// half formats half floats, integer formats integers), because the engine's compute kernels are
// C++ functions: they read and write these texels directly. A GPU copy, when a renderer needs
// one, is made from version(), which every write changes.
//
// Texel access has GPU semantics: reads outside the texture, or of one not created, give zero;
// writes outside are dropped.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/texture_format.hpp"

namespace engine {

class Runtime;

class RenderTexture {
 public:
  // `depth` is the depth buffer's bits: 0 (none), 16, 24 or 32.
  RenderTexture(int width, int height, int depth = 0,
                RenderTextureFormat format = RenderTextureFormat::Default);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  std::string name;

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  // Kernels may write the texture only when this was set before Create.
  bool enableRandomWrite() const { return enableRandomWrite_; }
  // Size, format and random write can change only while the texture is not created (else an error is logged).
  void SetSize(int width, int height);
  void SetFormat(RenderTextureFormat format);
  void SetEnableRandomWrite(bool enable);

  // Allocates the buffers, cleared to zero (depth to 1). True when created (or already was);
  // false, with an error logged, for a size below 1 x 1 or beyond 16384.
  bool Create();
  // Frees the buffers; the texture can be created again.
  void Release();
  bool IsCreated() const { return created_; }

  // Clears the colour buffer to `color` and/or the depth buffer to `depth`.
  void Clear(bool clearDepth, bool clearColor, const Vec4& color, float depth = 1.0f);

  // The render target of `runtime` that Texture2D::ReadPixels reads; null means the screen.
  // Making a texture active creates it. A texture that is released or destroyed while active
  // leaves null behind. A texture is the active target of one run at a time: making it active
  // in another takes it from the first.
  static RenderTexture* active(Runtime& runtime);
  static void SetActive(Runtime& runtime, RenderTexture* texture);

  // Texels, as shaders and kernels see them.
  Vec4 GetTexel(int x, int y) const;
  glm::ivec4 GetTexelInt(int x, int y) const;
  void SetTexel(int x, int y, const Vec4& value);
  void SetTexelInt(int x, int y, const glm::ivec4& value);
  // The depth buffer (the colour channel for the Depth format); 0 when there is none.
  float GetDepth(int x, int y) const;

  std::uint64_t version() const { return version_; }

 private:
  bool hasDepthBuffer() const { return depth_ > 0 && format_ != RenderTextureFormat::Depth; }

  int width_;
  int height_;
  int depth_;
  RenderTextureFormat format_;
  bool enableRandomWrite_ = false;
  bool created_ = false;
  TexelBuffer color_;
  TexelBuffer depthBuffer_;
  std::uint64_t version_ = 0;

  // A run's active target; the texture points back at the slot that holds it, so whichever of
  // the two goes first clears the other.
  struct ActiveSlot;
  ActiveSlot* activeIn_ = nullptr;
  void Deactivate();
};

}  // namespace engine
