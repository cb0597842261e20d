// The bake tool: the pictures and index it writes for the procedural figure, its errors, and
// names that cannot leave the output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/tools/bake_tool.hpp"
#include "game/tools/procedural_figure.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class BakeToolTest : public ::testing::Test {
 protected:
  static std::vector<unsigned char> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static Mallow::BakeToolOptions Into(const fs::path& out, std::string only = {}) {
    Mallow::BakeToolOptions options;
    options.outputDir = out;
    options.onlyFigure = std::move(only);
    return options;
  }
  sinkhole::test::TempDir tmp;
  const fs::path dir = tmp / "bake";  // made by the tool
};

TEST_F(BakeToolTest, WritesAPictureForEveryTextureOfEveryBakerAndAnIndex) {
  Mallow::BakeReport report;
  std::string error;
  ASSERT_TRUE(Mallow::RunBake(Mallow::BuiltInFigures(), Into(dir), &report, &error)) << error;
  ASSERT_EQ(report.files.size(), 3u * 2u * 3u) << "three bakers, two clips, three textures";
  for (const Mallow::BakedFile& f : report.files) {
    const std::vector<unsigned char> png = Read(f.path);
    ASSERT_GT(png.size(), 24u) << f.path;
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << f.path;
    const auto be32 = [&](std::size_t at) {
      return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), f.width) << f.path;
    EXPECT_EQ(be32(20), f.height) << f.path;
    EXPECT_EQ(f.path.parent_path().filename(), f.baker);
    EXPECT_LT(f.min, f.max) << f.path << ": the clip moves the figure";
  }
  EXPECT_TRUE(fs::exists(dir / "AnimationClipTextureBaker" / "ProceduralFigure.Run.tanTex.png"));
  EXPECT_TRUE(fs::exists(dir / "AnimatorTextureBaker" / "ProceduralFigure.Idle.tangentTex.png"));

  const nlohmann::json index = nlohmann::json::parse(std::ifstream(dir / "bake.json"));
  ASSERT_EQ(index["files"].size(), report.files.size());
  const nlohmann::json& first = index["files"][0];
  EXPECT_EQ(first["texture"], report.files[0].texture);
  EXPECT_TRUE(fs::exists(dir / first["file"].get<std::string>()));
  EXPECT_EQ(first["height"], 32);
}

TEST_F(BakeToolTest, UnknownFiguresAndEmptyBuildersAreErrors) {
  std::string error;
  EXPECT_FALSE(Mallow::RunBake(Mallow::BuiltInFigures(), Into(dir, "Dragon"), nullptr, &error));
  EXPECT_EQ(error, "no figure named 'Dragon'");
  const std::vector<Mallow::BakeFigure> empty = {{"Nothing", [] { return std::unique_ptr<engine::SceneObject>(); }}};
  EXPECT_FALSE(Mallow::RunBake(empty, Into(dir), nullptr, &error));
  EXPECT_EQ(error, "the builder of 'Nothing' made no figure");
}

TEST_F(BakeToolTest, NamesFromTheFiguresStayInsideTheOutputFolder) {
  EXPECT_EQ(Mallow::SafeFileName("Figure.Run.posTex"), "Figure.Run.posTex");
  EXPECT_EQ(Mallow::SafeFileName("../../etc/x"), ".._.._etc_x");
  EXPECT_EQ(Mallow::SafeFileName(".."), "_..");
  const std::vector<Mallow::BakeFigure> figures = {{"Sneaky", [] {
    std::unique_ptr<engine::SceneObject> figure = Mallow::BuildProceduralFigure();
    auto clip = std::make_shared<engine::AnimationClip>("../../escape", 0.2f, true);
    clip->AddPositionKey("Hips", 0.0f, {0, 0.9f, 0});
    clip->AddPositionKey("Hips", 0.2f, {0, 1.2f, 0});
    figure->GetBehaviour<engine::AnimationController>()->AddState("../../escape", clip);
    return figure;
  }}};
  Mallow::BakeReport report;
  std::string error;
  ASSERT_TRUE(Mallow::RunBake(figures, Into(dir / "out"), &report, &error)) << error;
  for (const Mallow::BakedFile& f : report.files) {
    const fs::path relative = fs::relative(fs::weakly_canonical(f.path), fs::weakly_canonical(dir / "out"));
    EXPECT_NE(relative.begin()->string(), "..") << f.path;
  }
  EXPECT_FALSE(fs::exists(dir / "escape.posTex.png"));
}

}  // namespace
