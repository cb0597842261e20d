// The built `sinkhole` executable: a headless screenshot with no X server, read back and checked
// at known places of the first scene; exit codes and messages for bad starts.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/test_scene.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using sinkhole::test::ProcessOptions;
using sinkhole::test::ProcessResult;
using sinkhole::test::TempDir;

// The variables that would give the executable a display to open.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

// Runs the executable with stdout and stderr together in `output`, with the variables in
// `unsetEnv` left out of its environment.
ProcessResult RunSinkhole(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv = {}) {
  ProcessOptions options;
  options.unsetEnv = unsetEnv;
  return sinkhole::test::RunProcess(SINKHOLE_EXE, args, options);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // The pixel at (x, y) pixels from the lower left (PNG rows are stored top first).
  engine::Vec3 At(engine::Vec2 p) const {
    const int x = static_cast<int>(p.x), y = height - 1 - static_cast<int>(p.y);
    const unsigned char* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return engine::Vec3(px[0], px[1], px[2]) / 255.0f;
  }
};

Picture Load(const std::filesystem::path& path) {
  Picture pic;
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 4);
  if (!data) return pic;
  pic.rgba.assign(data, data + static_cast<std::size_t>(pic.width) * pic.height * 4);
  stbi_image_free(data);
  return pic;
}

float Brightness(const engine::Vec3& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

TEST(SinkholeExeTest, HeadlessScreenshotShowsTheSceneWithoutAnXServer) {
  const TempDir dir;
  const std::filesystem::path shot = dir / "shot.png";
  const ProcessResult r = RunSinkhole({"--test-scene", "--headless", "--frames", "30", "--seed", "7", "--store",
                                       (dir / "store.db").string(), "--screenshot", shot.string()},
                                      kNoDisplay);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Picture pic = Load(shot);
  ASSERT_EQ(pic.width, 540) << stbi_failure_reason();
  ASSERT_EQ(pic.height, 960);

  const sinkhole_app::TestSceneProbes probes = sinkhole_app::ProbeTestScene(540, 960);
  // The button is unlit UI: its own colour at its centre.
  const engine::Vec3 button = pic.At(probes.buttonCenter);
  const engine::Vec4 want = sinkhole_app::kButtonColor;
  EXPECT_NEAR(button.r, want.r, 2.0f / 255.0f);
  EXPECT_NEAR(button.g, want.g, 2.0f / 255.0f);
  EXPECT_NEAR(button.b, want.b, 2.0f / 255.0f);
  // The ground is lit: brightness varies, but it stays its green.
  const engine::Vec3 ground = pic.At(probes.ground);
  EXPECT_GT(ground.g, ground.r + 0.1f) << ground.r << " " << ground.g << " " << ground.b;
  EXPECT_GT(ground.g, ground.b + 0.1f) << ground.r << " " << ground.g << " " << ground.b;
  // The big box's top faces the light, its front faces away: same colour, brighter on top.
  const engine::Vec3 top = pic.At(probes.boxTop), front = pic.At(probes.boxFront);
  EXPECT_GT(Brightness(top), Brightness(front) + 0.15f) << Brightness(top) << " vs " << Brightness(front);
  // Both are the box's warm grey (red a little above blue), not the sky or the ground.
  EXPECT_GT(top.r, top.b);
  EXPECT_GT(front.r, front.b);
}

TEST(SinkholeExeTest, WindowedWithoutADisplaySaysHowToRun) {
  const ProcessResult r = RunSinkhole({"--frames", "2"}, kNoDisplay);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(SinkholeExeTest, BadOptionsExitWithCodeTwoAndHelpExitsWithZero) {
  const ProcessResult bad = RunSinkhole({"--frames", "ten"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("--frames needs a positive whole number, not 'ten'"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("--help"), std::string::npos) << bad.output;
  EXPECT_EQ(RunSinkhole({"--bogus"}).exitCode, 2);
  const ProcessResult help = RunSinkhole({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: sinkhole"), std::string::npos) << help.output;
}

TEST(SinkholeExeTest, UnwritableScreenshotFailsTheRun) {
  const TempDir dir;
  const ProcessResult r = RunSinkhole({"--headless", "--frames", "3", "--store", (dir / "store.db").string(),
                                       "--screenshot", (dir / "no_such_dir" / "shot.png").string()});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
}

}  // namespace
