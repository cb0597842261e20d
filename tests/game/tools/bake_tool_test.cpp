// The bake tool: the pictures and index it writes for the procedural figure, texels read back
// from the files through the index alone, its errors, and names that cannot leave the output
// folder.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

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
#include "tests/game/tools/bake_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the whole bake tool into a temporary folder and judges it by the files it leaves there.
// Into() makes the options, RunBake writes pictures and bake.json, and the tests compare these
// with the report or with a pose known in advance. Failures come back as a false result and an
// error text. The folder named in dir does not exist beforehand, so each successful run must also
// create it.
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
  // Initialised from tmp, so it has to be declared after it.
  const fs::path dir = tmp / "bake";  // made by the tool
};

TEST_F(BakeToolTest, WritesAPictureForEveryTextureOfEveryBakerAndAnIndex) {
  Mallow::BakeReport report;
  std::string error;
  ASSERT_TRUE(Mallow::RunBake(Mallow::BuiltInFigures(), Into(dir), &report, &error)) << error;
  ASSERT_EQ(report.files.size(), 3u * 2u * 3u) << "three bakers, two clips, three textures";
  for (const Mallow::BakedFile& f : report.files) {
    const std::vector<unsigned char> png = Read(f.path);
    // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes
    // each. Width and height follow at bytes 16 and 20, so 24 bytes are needed for the reads
    // below.
    ASSERT_GT(png.size(), 24u) << f.path;
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << f.path;
    // PNG stores its integers with the highest byte first, whatever the machine's own order.
    const auto be32 = [&](std::size_t at) {
      return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), f.width) << f.path;
    EXPECT_EQ(be32(20), f.height) << f.path;
    EXPECT_EQ(f.path.parent_path().filename(), f.baker);
    // The colours are scaled to this range, so equal bounds would mean a picture with no detail.
    EXPECT_LT(f.min, f.max) << f.path << ": the clip moves the figure";
  }
  EXPECT_TRUE(fs::exists(dir / "AnimationClipTextureBaker" / "ProceduralFigure.Run.tanTex.png"));
  EXPECT_TRUE(fs::exists(dir / "AnimatorTextureBaker" / "ProceduralFigure.Idle.tangentTex.png"));

  const nlohmann::json index = nlohmann::json::parse(std::ifstream(dir / "bake.json"));
  ASSERT_EQ(index["files"].size(), report.files.size());
  // The index lists the files in the report's order, so the first entries describe the same
  // picture.
  const nlohmann::json& first = index["files"][0];
  EXPECT_EQ(first["texture"], report.files[0].texture);
  EXPECT_TRUE(fs::exists(dir / first["file"].get<std::string>()));
  EXPECT_EQ(first["height"], 32);
}

// A known clip baked by all three bakers and read back from the PNG files with nothing but
// bake.json: every written texel decodes to the strip's pose at the row's sample time, within
// one step of the picture's quantisation, sample 0 being the picture's bottom row.
TEST_F(BakeToolTest, TexelsReadBackThroughTheIndexGiveTheClipsPoses) {
  constexpr int kVertices = 40;
  const std::vector<Mallow::BakeFigure> figures = {{"Strip", [] { return sinkhole::test::tools::SlidingStrip(kVertices); }}};
  std::string error;
  // The report is optional. Without it, the test has only the index to go by, like any other
  // reader of the files.
  ASSERT_TRUE(Mallow::RunBake(figures, Into(dir), nullptr, &error)) << error;
  const nlohmann::json index = nlohmann::json::parse(std::ifstream(dir / "bake.json"));
  ASSERT_EQ(index["files"].size(), 3u * 3u) << "three bakers, one clip, three textures";
  int checked = 0;
  for (const nlohmann::json& entry : index["files"]) {
    const std::string texture = entry["texture"].get<std::string>();
    SCOPED_TRACE(entry["baker"].get<std::string>() + " " + texture);
    EXPECT_EQ(entry["clip"], "Slide");
    EXPECT_EQ(entry["frames"], 32);
    EXPECT_FLOAT_EQ(entry["clipLength"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(entry["sampleRate"].get<float>(), 32.0f);
    EXPECT_EQ(entry["vertexCount"], kVertices);
    const int frames = entry["frames"].get<int>();
    const float length = entry["clipLength"].get<float>();
    const float lo = entry["min"].get<float>(), hi = entry["max"].get<float>();
    // One byte step expressed in the texture's own units. A range of 0 to 1.9375, the strip's rise
    // over the sampled times, gives about 0.0076.
    const float step = (hi - lo) / 255.0f;

    int w = 0, h = 0, n = 0;
    const std::string file = (dir / entry["file"].get<std::string>()).string();
    // Asks for four channels whatever the file holds, so each texel is 4 bytes wide in the offsets
    // below.
    stbi_uc* rgba = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(rgba, nullptr) << file << ": " << stbi_failure_reason();
    // 64 columns for 40 vertices leave 24 that must stay clear.
    EXPECT_EQ(w, 64);
    ASSERT_EQ(h, frames);
    // The value the texture should hold for vertex v at sample f.
    auto expected = [&](int v, int f) {
      if (texture.ends_with(".posTex")) {
        // Divides by the number of samples, not by one less, so the clip's end is not sampled: row
        // 31 lies at 31 / 32 = 0.96875 s, where y is 1.9375.
        const float t = static_cast<float>(f) * length / static_cast<float>(frames);
        return engine::Vec3(0.01f * static_cast<float>(v), 2.0f * t, 0.0f);
      }
      return texture.ends_with(".normTex") ? engine::Vec3(0, 1, 0) : engine::Vec3(1, 0, 0);
    };
    for (int f = 0; f < frames; ++f) {
      // Sample 0 is therefore read from file row 31, and sample 31 from row 0.
      const int fileRow = h - 1 - f;  // the file stores the top row first
      for (int v = 0; v < w; ++v) {
        const stbi_uc* px = rgba + (static_cast<std::size_t>(fileRow) * static_cast<std::size_t>(w) +
                                    static_cast<std::size_t>(v)) * 4;
        if (v >= kVertices) {
          ASSERT_EQ(px[3], 0) << "column " << v << " past the vertices is clear";
          continue;
        }
        // Alpha tells a written texel from a clear one, which the colour cannot do, as black is a
        // valid value meaning lo.
        ASSERT_EQ(px[3], 255) << "vertex " << v << " sample " << f;
        // Undoes the scaling with the same range for all three channels: byte 0 gives lo and byte
        // 255 gives hi.
        const engine::Vec3 decoded = engine::Vec3(lo) + engine::Vec3(px[0], px[1], px[2]) / 255.0f * (hi - lo);
        // One quantisation step, and the half floats' 11 bits (about 1e-3 up to 2) before it.
        const engine::Vec3 want = expected(v, f);
        ASSERT_NEAR(decoded.x, want.x, step + 2e-3f) << "vertex " << v << " sample " << f;
        ASSERT_NEAR(decoded.y, want.y, step + 2e-3f) << "vertex " << v << " sample " << f;
        ASSERT_NEAR(decoded.z, want.z, step + 2e-3f) << "vertex " << v << " sample " << f;
        ++checked;
      }
    }
    stbi_image_free(rgba);
  }
  // Nine textures of 32 samples and 40 vertices make 11520 texels; the count shows that none of
  // the loops was cut short.
  EXPECT_EQ(checked, 9 * 32 * kVertices);
  // The layout is written down where a reader of the files finds it.
  EXPECT_NE(index["layout"]["row0"].get<std::string>().find("bottom"), std::string::npos);
}

TEST_F(BakeToolTest, UnknownFiguresAndEmptyBuildersAreErrors) {
  std::string error;
  // The name filter matches none of the built-in figures, which has to be an error and not a
  // successful run without files.
  EXPECT_FALSE(Mallow::RunBake(Mallow::BuiltInFigures(), Into(dir, "Dragon"), nullptr, &error));
  EXPECT_EQ(error, "no figure named 'Dragon'");
  // A builder may return null, and the error then names the figure it was listed under.
  const std::vector<Mallow::BakeFigure> empty = {{"Nothing", [] { return std::unique_ptr<engine::SceneObject>(); }}};
  EXPECT_FALSE(Mallow::RunBake(empty, Into(dir), nullptr, &error));
  EXPECT_EQ(error, "the builder of 'Nothing' made no figure");
}

TEST_F(BakeToolTest, NamesFromTheFiguresStayInsideTheOutputFolder) {
  // Only what would make a path is replaced. Dots may stay inside a longer name, since they mean
  // the parent folder only when they form a whole path component, which is why the bare ".." gains
  // an underscore.
  EXPECT_EQ(Mallow::SafeFileName("Figure.Run.posTex"), "Figure.Run.posTex");
  EXPECT_EQ(Mallow::SafeFileName("../../etc/x"), ".._.._etc_x");
  EXPECT_EQ(Mallow::SafeFileName(".."), "_..");
  const std::vector<Mallow::BakeFigure> figures = {{"Sneaky", [] {
    std::unique_ptr<engine::SceneObject> figure = Mallow::BuildProceduralFigure();
    // The clip name passes into the file names, so the path in it tests the cleaning on a full
    // run.
    auto clip = std::make_shared<engine::AnimationClip>("../../escape", 0.2f, true);
    clip->AddPositionKey("Hips", 0.0f, {0, 0.9f, 0});
    clip->AddPositionKey("Hips", 0.2f, {0, 1.2f, 0});
    figure->GetBehaviour<engine::AnimationController>()->AddState("../../escape", clip);
    return figure;
  }}};
  Mallow::BakeReport report;
  std::string error;
  // Baker folders lie inside dir/out, so climbing two levels from one of them would end in dir,
  // where the last check looks.
  ASSERT_TRUE(Mallow::RunBake(figures, Into(dir / "out"), &report, &error)) << error;
  for (const Mallow::BakedFile& f : report.files) {
    // Both paths are resolved first, so that a symbolic link in the temporary folder's path cannot
    // distort the comparison. A relative path that begins with ".." would lie outside the output
    // folder.
    const fs::path relative = fs::relative(fs::weakly_canonical(f.path), fs::weakly_canonical(dir / "out"));
    EXPECT_NE(relative.begin()->string(), "..") << f.path;
  }
  EXPECT_FALSE(fs::exists(dir / "escape.posTex.png"));
}

}  // namespace
