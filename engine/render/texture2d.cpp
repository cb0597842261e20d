// CPU textures: pixel access with wrapping, copies from the active render target, PNG encoding.
#include "engine/render/texture2d.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include <stb/stb_image_write.h>

#include "engine/core/log.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {

namespace {

// Holds pixels in a TexelBuffer and gives checked access to them. Single-pixel calls pass through
// Wrap, which rejects textures whose pixels were dropped and folds the coordinates into range; the
// bulk calls check readable_ themselves. Pixel writes leave version_ alone and only Apply raises
// it, so a batch of edits is announced once, at its end. After Apply drops the pixels, reads and
// writes log an error, and reads give zero or an empty vector.
std::string Describe(const Texture2D& t) {
  return "texture '" + t.name + "' (" + std::to_string(t.width()) + "x" + std::to_string(t.height()) +
         " " + ToString(t.format()) + ")";
}

// The remainder of a negative int is zero or negative in C++, so one size is added back: with size
// 4, -1 gives -1 and then 3, while 5 gives 1. The size must be above zero, which the constructor's
// minimum of 1 ensures.
int WrapRepeat(int v, int size) {
  const int m = v % size;
  return m < 0 ? m + size : m;
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format), mipChain_(mipChain),
      linear_(linear) {
  if (width < 1 || height < 1) {
    log::Error("texture of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels made 1 x 1 or more: sizes must be at least 1");
  }
  pixels_.Allocate(width_, height_, LayoutOf(format));
}

// A chain halves the larger side down to 1, so its length is that side's bit width: 256 x 64 has 9
// levels, and 5 x 3 has 3 (5, 2, 1).
int Texture2D::mipmapCount() const {
  if (!mipChain_) return 1;
  const unsigned largest = static_cast<unsigned>(std::max(width(), height()));
  return static_cast<int>(std::bit_width(largest));
}

// Rewrites the caller's x and y in place. On false they are unchanged and the pixels must not be
// touched, as the buffer has been freed.
bool Texture2D::Wrap(int& x, int& y) const {
  if (!readable_) {
    log::Error(Describe(*this) + " is no longer readable: Apply was told to drop its pixels");
    return false;
  }
  if (wrapMode == TextureWrapMode::Clamp) {
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
  } else {
    x = WrapRepeat(x, width());
    y = WrapRepeat(y, height());
  }
  return true;
}

Vec4 Texture2D::GetPixel(int x, int y) const {
  if (!Wrap(x, y)) return Vec4(0.0f);
  return pixels_.Get(x, y);
}

void Texture2D::SetPixel(int x, int y, const Vec4& color) {
  if (!Wrap(x, y)) return;
  pixels_.Set(x, y, color);
}

std::vector<Vec4> Texture2D::GetPixels() const {
  std::vector<Vec4> out;
  if (!readable_) {
    log::Error(Describe(*this) + " is no longer readable");
    return out;
  }
  out.reserve(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) out.push_back(pixels_.Get(x, y));
  return out;
}

bool Texture2D::SetPixels(const std::vector<Vec4>& colors) {
  const std::size_t expected = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
  if (!readable_ || colors.size() != expected) {
    log::Error("SetPixels on " + Describe(*this) + ": " + std::to_string(colors.size()) +
               " colours given, " + std::to_string(expected) + " needed");
    return false;
  }
  std::size_t i = 0;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) pixels_.Set(x, y, colors[i++]);
  return true;
}

void Texture2D::ReadPixels(Runtime& runtime, const PixelRect& source, int destX, int destY) {
  const RenderTexture* from = RenderTexture::active(runtime);
  if (!from) {
    log::Error("ReadPixels into " + Describe(*this) +
               ": no render texture is active (reading the screen belongs to the window's renderer)");
    return;
  }
  if (!readable_) {
    log::Error("ReadPixels into " + Describe(*this) + ", which is no longer readable");
    return;
  }
  // Remembered here and reported once after the loops, so a large overhang gives one error line
  // rather than one per pixel.
  bool clipped = false;
  for (int j = 0; j < source.height; ++j) {
    for (int i = 0; i < source.width; ++i) {
      const int sx = source.x + i, sy = source.y + j;
      const int dx = destX + i, dy = destY + j;
      if (sx < 0 || sy < 0 || sx >= from->width() || sy >= from->height() || !pixels_.Contains(dx, dy)) {
        clipped = true;
        continue;
      }
      pixels_.Set(dx, dy, from->GetTexel(sx, sy));
    }
  }
  if (clipped) {
    log::Error("ReadPixels: the rectangle (" + std::to_string(source.x) + ", " + std::to_string(source.y) +
               ", " + std::to_string(source.width) + " x " + std::to_string(source.height) + ") at (" +
               std::to_string(destX) + ", " + std::to_string(destY) + ") reaches outside '" + from->name +
               "' or " + Describe(*this) + "; the pixels outside were skipped");
  }
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  ++version_;
  if (makeNoLongerReadable) {
    readable_ = false;
    pixels_.Free();  // the size stays: only the CPU copy is gone
  }
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<std::uint8_t> png;
  if (!readable_) {
    log::Error("EncodeToPNG of " + Describe(*this) + ", which is no longer readable");
    return png;
  }
  const int channels = LayoutOf(format_).channels;
  // Two-channel formats are written as four: Get fills blue with 0 and alpha with 1.
  const int comp = channels == 1 ? 1 : (channels == 3 ? 3 : 4);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) *
                                 static_cast<std::size_t>(comp));
  std::size_t i = 0;
  for (int y = height() - 1; y >= 0; --y) {
    for (int x = 0; x < width(); ++x) {
      const Vec4 c = pixels_.Get(x, y);
      // QuantizeChannel clamps and rounds to a step of 1/255; adding 0.5 before the cast guards
      // against a product just under the whole number. A value of 0.5 becomes 128/255 and then
      // byte 128.
      for (int k = 0; k < comp; ++k)
        rows[i++] = static_cast<std::uint8_t>(QuantizeChannel(TexelType::UNorm8, c[k]) * 255.0f + 0.5f);
    }
  }
  // A lambda without captures converts to the plain function pointer stb takes, so the output
  // vector travels through context.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width(), height(), comp, rows.data(), width() * comp)) {
    log::Error("EncodeToPNG of " + Describe(*this) + " failed");
    png.clear();
  }
  return png;
}

}  // namespace engine
