// Render textures: creation, clearing, texel access and the active render target.
#include "engine/render/render_texture.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

// Manages a CPU render target from its settings through allocated buffers to release, and tracks
// which texture is a run's active target. Size, format and random write are fixed while the
// buffers exist; allocation, Release, Clear and in-range texel writes raise version_ so that
// copies can be refreshed. The active target is a two-way link: the slot in the Runtime's state
// points at the texture and activeIn_ points back. Both pointers must change together, because
// whichever side is destroyed first uses its pointer to clear the other.
struct RenderTexture::ActiveSlot {
  RenderTexture* texture = nullptr;
  ActiveSlot() = default;
  ActiveSlot(const ActiveSlot&) = delete;
  ActiveSlot& operator=(const ActiveSlot&) = delete;
  ~ActiveSlot() {
    if (texture) texture->activeIn_ = nullptr;
  }
};

namespace {
constexpr int kMaxSize = 16384;

std::string Describe(const RenderTexture& t) {
  return "render texture '" + t.name + "' (" + std::to_string(t.width()) + "x" +
         std::to_string(t.height()) + " " + ToString(t.format()) + ")";
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depth), format_(format) {}

RenderTexture::~RenderTexture() { Deactivate(); }

void RenderTexture::Deactivate() {
  if (!activeIn_) return;
  activeIn_->texture = nullptr;
  activeIn_ = nullptr;
}

void RenderTexture::SetSize(int width, int height) {
  if (created_) {
    log::Error("cannot resize " + Describe(*this) + " while it is created; Release it first");
    return;
  }
  width_ = width;
  height_ = height;
}

void RenderTexture::SetFormat(RenderTextureFormat format) {
  if (created_) {
    log::Error("cannot change the format of " + Describe(*this) + " while it is created");
    return;
  }
  format_ = format;
}

void RenderTexture::SetEnableRandomWrite(bool enable) {
  if (created_) {
    log::Error("cannot change random write of " + Describe(*this) + " while it is created");
    return;
  }
  enableRandomWrite_ = enable;
}

bool RenderTexture::Create() {
  if (created_) return true;
  if (width_ < 1 || height_ < 1 || width_ > kMaxSize || height_ > kMaxSize) {
    log::Error("cannot create " + Describe(*this) + ": sizes must be 1.." + std::to_string(kMaxSize));
    return false;
  }
  // Corrected before hasDepthBuffer() reads it, so a depth of 20 or even -1 becomes 24 and, except
  // in the Depth format, gets a buffer.
  if (depth_ != 0 && depth_ != 16 && depth_ != 24 && depth_ != 32) {
    log::Warning(Describe(*this) + ": depth of " + std::to_string(depth_) + " bits taken as 24");
    depth_ = 24;
  }
  color_.Allocate(width_, height_, LayoutOf(format_));
  if (format_ == RenderTextureFormat::Depth) color_.Fill(Vec4(1.0f));
  if (hasDepthBuffer()) {
    // One float per texel whatever the bit count; depth_ only decides whether the buffer exists.
    depthBuffer_.Allocate(width_, height_, {TexelType::Float, 1});
    depthBuffer_.Fill(Vec4(1.0f));
  }
  created_ = true;
  ++version_;
  return true;
}

void RenderTexture::Release() {
  // Unlinked first, so the run is not left with an active target that has no buffers.
  Deactivate();
  color_.Free();
  depthBuffer_.Free();
  created_ = false;
  ++version_;
}

void RenderTexture::Clear(bool clearDepth, bool clearColor, const Vec4& color, float depth) {
  if (!created_ && !Create()) return;
  // The Depth format keeps its depth in color_, so clearDepth acts on that buffer and clearColor
  // is ignored.
  if (format_ == RenderTextureFormat::Depth) {
    if (clearDepth) color_.Fill(Vec4(depth));
  } else {
    if (clearColor) color_.Fill(color);
    if (clearDepth && hasDepthBuffer()) depthBuffer_.Fill(Vec4(depth));
  }
  ++version_;
}

RenderTexture* RenderTexture::active(Runtime& runtime) { return runtime.State<ActiveSlot>().texture; }

void RenderTexture::SetActive(Runtime& runtime, RenderTexture* texture) {
  // Creation comes before the slot is touched: if it fails, the previous target stays active.
  if (texture && !texture->created_ && !texture->Create()) return;
  ActiveSlot& slot = runtime.State<ActiveSlot>();
  if (slot.texture == texture) return;
  if (slot.texture) slot.texture->activeIn_ = nullptr;
  if (texture) {
    // Drops the link from another run's slot, which would otherwise still point at this texture
    // once activeIn_ is overwritten.
    texture->Deactivate();
    texture->activeIn_ = &slot;
  }
  slot.texture = texture;
}

Vec4 RenderTexture::GetTexel(int x, int y) const {
  if (!color_.Contains(x, y)) return Vec4(0.0f);
  return color_.Get(x, y);
}

glm::ivec4 RenderTexture::GetTexelInt(int x, int y) const {
  if (!color_.Contains(x, y)) return glm::ivec4(0);
  return color_.GetInt(x, y);
}

void RenderTexture::SetTexel(int x, int y, const Vec4& value) {
  if (!color_.Contains(x, y)) return;
  color_.Set(x, y, value);
  ++version_;
}

void RenderTexture::SetTexelInt(int x, int y, const glm::ivec4& value) {
  if (!color_.Contains(x, y)) return;
  color_.SetInt(x, y, value);
  ++version_;
}

float RenderTexture::GetDepth(int x, int y) const {
  if (format_ == RenderTextureFormat::Depth) return color_.Contains(x, y) ? color_.Get(x, y).x : 0.0f;
  return depthBuffer_.Contains(x, y) ? depthBuffer_.Get(x, y).x : 0.0f;
}

}  // namespace engine
