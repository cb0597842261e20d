// RenderTextureToTexture2D: the CPU format for each render format, the read-back of the texels,
// and the one warning for formats outside the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture2d.hpp"
#include "engine/scene/runtime.hpp"
#include "game/tools/render_texture_to_texture2d.hpp"

namespace {

using engine::RenderTextureFormat;
using engine::TextureFormat;

// Collects warnings through a log sink that points at this fixture. The destructor has to take the
// sink away before the members go, or a later log line would write into a destroyed vector.
class ConvertTest : public ::testing::Test {
 protected:
  ConvertTest() {
    engine::log::SetSink([this](engine::log::Level level, std::string_view line) {
      if (level == engine::log::Level::Warning) warnings.emplace_back(line);
    });
  }
  ~ConvertTest() override { engine::log::ResetSink(); }
  engine::Runtime run;
  std::vector<std::string> warnings;
};

TEST_F(ConvertTest, EachRenderFormatGetsItsCpuFormat) {
  struct Case {
    RenderTextureFormat from;
    TextureFormat to;
    bool warns;
  };
  // The first four formats have a counterpart; the last two stand for those without one, which
  // fall back to ARGB32 and warn.
  const Case cases[] = {
      {RenderTextureFormat::ARGB32, TextureFormat::ARGB32, false},
      {RenderTextureFormat::ARGBHalf, TextureFormat::RGBAHalf, false},
      {RenderTextureFormat::ARGBFloat, TextureFormat::RGBAFloat, false},
      {RenderTextureFormat::ARGBInt, TextureFormat::RGBA32, false},
      {RenderTextureFormat::RHalf, TextureFormat::ARGB32, true},
      {RenderTextureFormat::RGFloat, TextureFormat::ARGB32, true},
  };
  for (const Case& c : cases) {
    // The list outlives each case; uncleared, the second warning case would see two entries.
    warnings.clear();
    // Width and height differ so that swapping them would show.
    engine::RenderTexture rt(16, 8, 0, c.from);
    rt.Create();
    auto texture = Mallow::RenderTextureToTexture2D::Convert(run, &rt);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), c.to) << engine::ToString(c.from);
    EXPECT_EQ(texture->width(), 16);
    EXPECT_EQ(texture->height(), 8);
    EXPECT_EQ(texture->mipmapCount(), 1);
    EXPECT_FALSE(texture->isLinear());
    EXPECT_EQ(warnings, c.warns ? std::vector<std::string>{"Unsuported RenderTextureFormat."} : std::vector<std::string>{})
        << engine::ToString(c.from);
    EXPECT_EQ(engine::RenderTexture::active(run), nullptr) << "no target is left active";
  }
}

TEST_F(ConvertTest, AHalfFloatTextureKeepsItsValues) {
  engine::RenderTexture rt(4, 2, 0, RenderTextureFormat::ARGBHalf);
  rt.Create();
  // All four values are exact in half floats, and -1.5 and 2.0 would expose clamping to 0..1. The
  // texel sits in the last column and row, so a flipped read-back would miss it.
  rt.SetTexel(3, 1, {-1.5f, 0.25f, 2.0f, 1.0f});
  auto texture = Mallow::RenderTextureToTexture2D::Convert(run, &rt);
  EXPECT_EQ(texture->GetPixel(3, 1), engine::Vec4(-1.5f, 0.25f, 2.0f, 1.0f));
  // A texel that was never written reads back as zero in every channel, alpha included.
  EXPECT_EQ(texture->GetPixel(0, 0), engine::Vec4(0.0f));
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
