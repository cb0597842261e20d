// Render textures written by a kernel and read back through a CPU texture keep what their format
// can hold; CPU textures wrap, clip copies and encode PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/render/compute_buffer.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture2d.hpp"
#include "engine/scene/runtime.hpp"
#include "tests/support/log_lines.hpp"

using namespace engine;

namespace {

constexpr int kW = 5, kH = 3;

// The value the kernel writes to channel c of texel (x, y): fractions that 8-bit and half
// formats cannot hold exactly, negatives, and values above 1.
float Written(int x, int y, int c) {
  return -1.3f + 0.1f * static_cast<float>(x) + 0.37f * static_cast<float>(y) + 0.77f * static_cast<float>(c);
}

struct FormatCase {
  RenderTextureFormat rt;
  TextureFormat cpu;
  int channels;
  // The value a channel keeps, computed independently of the engine's conversion.
  float (*kept)(float);
};

void PrintTo(const FormatCase& f, std::ostream* os) { *os << ToString(f.rt) << " -> " << ToString(f.cpu); }

float KeptUNorm8(float v) {
  const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
  return std::round(c * 255.0f) / 255.0f;
}
float KeptHalf(float v) {
  // Half precision keeps 11 significant bits: round to a multiple of 2^(exponent - 10).
  int e;
  std::frexp(v, &e);
  const float step = std::ldexp(1.0f, e - 11);
  return std::nearbyint(v / step) * step;
}
float KeptFloat(float v) { return v; }
float KeptInt(float v) { return std::trunc(v); }

class FormatRoundTrip : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatRoundTrip, KernelWritesReadBackAsTheFormatKeepsThem) {
  const FormatCase f = GetParam();
  RenderTexture rt(kW, kH, 0, f.rt);
  rt.name = "target";
  rt.SetEnableRandomWrite(true);
  ASSERT_TRUE(rt.Create());
  rt.Clear(true, true, Vec4(0.0f));

  ComputeShader cs("Fill");
  const int k = cs.AddKernel(
      "CSMain", {2, 2, 1},
      [](const ComputeArgs& a, glm::uvec3 id) {
        const int x = static_cast<int>(id.x), y = static_cast<int>(id.y);
        if (x >= kW || y >= kH) return;  // the extra threads of the last groups
        a.RWTexture("Out")->SetTexel(x, y, Vec4(Written(x, y, 0), Written(x, y, 1), Written(x, y, 2), Written(x, y, 3)));
      },
      {.buffers = {}, .textures = {}, .rwTextures = {"Out"}});
  cs.SetTexture(k, "Out", &rt);
  ASSERT_TRUE(cs.Dispatch(k, kW / 2 + 1, kH / 2 + 1, 1));

  Texture2D cpu(kW, kH, f.cpu, false, false);
  Runtime run;
  RenderTexture::SetActive(run, &rt);
  cpu.ReadPixels(run, {0, 0, kW, kH}, 0, 0);
  RenderTexture::SetActive(run, nullptr);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Vec4 got = cpu.GetPixel(x, y);
      for (int c = 0; c < 4; ++c) {
        const float expected = c < f.channels ? f.kept(Written(x, y, c)) : (c == 3 ? 1.0f : 0.0f);
        ASSERT_EQ(got[c], expected) << ToString(f.rt) << " texel " << x << "," << y << " channel " << c;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatRoundTrip,
    ::testing::Values(FormatCase{RenderTextureFormat::ARGB32, TextureFormat::ARGB32, 4, KeptUNorm8},
                      FormatCase{RenderTextureFormat::ARGBHalf, TextureFormat::RGBAHalf, 4, KeptHalf},
                      FormatCase{RenderTextureFormat::ARGBFloat, TextureFormat::RGBAFloat, 4, KeptFloat},
                      FormatCase{RenderTextureFormat::ARGBInt, TextureFormat::RGBAFloat, 4, KeptInt},
                      FormatCase{RenderTextureFormat::RHalf, TextureFormat::RHalf, 1, KeptHalf},
                      FormatCase{RenderTextureFormat::RFloat, TextureFormat::RFloat, 1, KeptFloat},
                      FormatCase{RenderTextureFormat::RGFloat, TextureFormat::RGFloat, 2, KeptFloat},
                      FormatCase{RenderTextureFormat::R8, TextureFormat::R8, 1, KeptUNorm8}),
    [](const auto& test) { return std::string(ToString(test.param.rt)); });

TEST(RenderTexture, IntegerFormatKeepsLargeIntegersExactly) {
  RenderTexture rt(2, 1, 0, RenderTextureFormat::ARGBInt);
  ASSERT_TRUE(rt.Create());
  rt.SetTexelInt(1, 0, {16777217, -5, 0, 2147483647});  // 2^24 + 1 is not a float
  EXPECT_EQ(rt.GetTexelInt(1, 0), glm::ivec4(16777217, -5, 0, 2147483647));
}

TEST(RenderTexture, LifecycleClearAndOutOfRangeAccess) {
  sinkhole::test::LogLines log;
  RenderTexture rt(4, 2, 24, RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(rt.GetTexel(0, 0), Vec4(0.0f));  // not created: reads zero
  ASSERT_TRUE(rt.Create());
  EXPECT_EQ(rt.GetDepth(3, 1), 1.0f);
  rt.Clear(true, true, Vec4(0.25f, 0.5f, 0.75f, 1.0f), 0.5f);
  EXPECT_EQ(rt.GetTexel(3, 1), Vec4(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_EQ(rt.GetDepth(0, 0), 0.5f);
  rt.SetTexel(4, 0, Vec4(9.0f));             // outside: dropped
  EXPECT_EQ(rt.GetTexel(-1, 0), Vec4(0.0f));
  EXPECT_EQ(log.errors(), 0);

  rt.SetSize(8, 8);                          // created: refused
  EXPECT_EQ(rt.width(), 4);
  Runtime run;
  RenderTexture::SetActive(run, &rt);
  rt.Release();
  EXPECT_EQ(RenderTexture::active(run), nullptr);
  rt.SetSize(8, 8);
  EXPECT_TRUE(rt.Create());
  EXPECT_EQ(rt.GetTexel(7, 7), Vec4(0.0f));
  EXPECT_FALSE(RenderTexture(0, 4).Create());
  EXPECT_EQ(log.errors(), 2);
}

// Each run has its own active target; a texture is active in one run at a time, and whichever of
// texture and run goes first leaves the other consistent.
TEST(RenderTexture, TheActiveTargetBelongsToOneRun) {
  auto first = std::make_unique<Runtime>();
  Runtime second;
  RenderTexture a(2, 2), b(2, 2);
  RenderTexture::SetActive(*first, &a);
  EXPECT_EQ(RenderTexture::active(*first), &a);
  EXPECT_EQ(RenderTexture::active(second), nullptr);
  RenderTexture::SetActive(second, &b);
  EXPECT_EQ(RenderTexture::active(*first), &a);
  RenderTexture::SetActive(second, &a);  // taken from the first run
  EXPECT_EQ(RenderTexture::active(second), &a);
  EXPECT_EQ(RenderTexture::active(*first), nullptr);
  {
    RenderTexture gone(2, 2);
    RenderTexture::SetActive(*first, &gone);
  }
  EXPECT_EQ(RenderTexture::active(*first), nullptr);
  RenderTexture::SetActive(*first, &b);
  first.reset();  // the run goes first: the texture no longer points at it
  RenderTexture::SetActive(second, &b);
  EXPECT_EQ(RenderTexture::active(second), &b);
}

TEST(Texture2D, ReadPixelsNeedsAnActiveTargetAndClipsToBothTextures) {
  sinkhole::test::LogLines log;
  Texture2D cpu(3, 3, TextureFormat::RGBAFloat, false, false);
  Runtime run;
  cpu.ReadPixels(run, {0, 0, 3, 3}, 0, 0);
  EXPECT_EQ(log.errors(), 1);

  RenderTexture rt(2, 2, 0, RenderTextureFormat::ARGBFloat);
  RenderTexture::SetActive(run, &rt);  // making it active creates it
  ASSERT_TRUE(rt.IsCreated());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) rt.SetTexel(x, y, Vec4(float(x), float(y), 1, 1));
  cpu.ReadPixels(run, {0, 0, 2, 2}, 2, 1);  // the texture is 3 wide: column 3 falls outside
  RenderTexture::SetActive(run, nullptr);
  EXPECT_EQ(log.errors(), 2);
  EXPECT_EQ(cpu.GetPixel(2, 1), Vec4(0, 0, 1, 1));
  EXPECT_EQ(cpu.GetPixel(2, 2), Vec4(0, 1, 1, 1));
  EXPECT_EQ(cpu.GetPixel(1, 1), Vec4(0.0f));  // untouched
}

TEST(Texture2D, PixelsWrapOrClampAndEncodeAsPng) {
  Texture2D t(2, 2, TextureFormat::RGBA32, false, false);
  EXPECT_EQ(t.mipmapCount(), 1);
  EXPECT_EQ(Texture2D(8, 2).mipmapCount(), 4);
  t.SetPixel(0, 1, Vec4(1, 0, 0, 1));                 // top left
  t.SetPixel(3, 0, Vec4(0, 0.5f, 0, 1));              // wraps to (1, 0)
  EXPECT_EQ(t.GetPixel(1, 0), Vec4(0, 128 / 255.0f, 0, 1));
  t.wrapMode = TextureWrapMode::Clamp;
  EXPECT_EQ(t.GetPixel(-4, 9), Vec4(1, 0, 0, 1));
  t.Apply();

  const std::vector<std::uint8_t> png = t.EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  // IHDR: width and height big-endian at bytes 16..23, then 8 bits, colour type 6 (RGBA).
  EXPECT_EQ(png[19], 2);
  EXPECT_EQ(png[23], 2);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
}

TEST(Texture2D, ApplyCanDropTheCpuCopy) {
  sinkhole::test::LogLines log;
  Texture2D t(4, 4);
  const auto before = t.version();
  t.Apply(false, true);
  EXPECT_GT(t.version(), before);
  EXPECT_FALSE(t.isReadable());
  EXPECT_EQ(t.width(), 4);
  EXPECT_EQ(t.GetPixel(0, 0), Vec4(0.0f));
  EXPECT_TRUE(t.EncodeToPNG().empty());
  EXPECT_EQ(log.errors(), 2);
}

}  // namespace
