// The bake tool: bakes every clip of each figure with the three animation bakers and writes the
// textures as PNG files an author can look at, with an index (bake.json) that says how to read
// the texels back.
//
// How a picture is laid out (bake.json says the same in its "layout"):
// - column v is vertex v of the figure's mesh (0 .. vertexCount - 1); the columns from
//   vertexCount to the width (a power of two) are clear, alpha 0;
// - row f is sample f (0 .. frames - 1), the pose at time f * clipLength / frames seconds, so
//   frames / clipLength samples a second (about 20, see BakeFrameCount); the last sample is one
//   step before the clip's end. Sample 0 is the picture's BOTTOM row: PNG files store their top
//   row first, so in the file's row order sample f is row height - 1 - f;
// - r, g, b are x, y, z of the position, normal or tangent, mapped from [min, max] to 0..255 in
//   all three channels alike: value = min + byte / 255 * (max - min), one step being
//   (max - min) / 255 (the textures themselves hold half floats); a is 255 where a vertex was
//   written. min and max are those of the picture's own written texels.
//
// Figures come from builders, so any figure plugs in: a builder returns a detached skinned
// figure (a SkinnedMeshRenderer on the figure or a child, and an AnimationController and/or a
// legacy Animation on the figure's own object).
//
//   std::vector<Mallow::BakeFigure> figures = {{"Procedural", Mallow::BuildProceduralFigure}};
//   Mallow::BakeReport report;
//   Mallow::BakeToolOptions options;
//   options.outputDir = "baked";
//   bool ok = Mallow::RunBake(figures, options, &report, &error);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class SceneObject;
}

namespace Mallow {

using FigureBuilder = std::function<std::unique_ptr<engine::SceneObject>()>;

struct BakeFigure {
  std::string name;  // what --figure selects
  FigureBuilder build;
};

struct BakeToolOptions {
  std::filesystem::path outputDir = "baked";
  std::string onlyFigure;  // empty: every figure
};

// One picture written.
struct BakedFile {
  std::string baker;    // "AnimationTextureBaker", "AnimatorTextureBaker", "AnimationClipTextureBaker"
  std::string figure;
  std::string clip;
  std::string texture;  // the texture's name, "{object}.{clip}.posTex" ...
  std::filesystem::path path;
  int width = 0, height = 0, vertexCount = 0;
  int frames = 0;           // samples, one a row (the height)
  float clipLength = 0.0f;  // seconds; sample f is the pose at f * clipLength / frames
  // The values of the written columns; the picture maps [min, max] to [0, 1] in every channel.
  float min = 0.0f, max = 0.0f;

  // Samples a second (0 for a clip of no length, which bakes its one pose).
  float sampleRate() const { return clipLength > 0.0f ? static_cast<float>(frames) / clipLength : 0.0f; }
};

struct BakeReport {
  std::vector<BakedFile> files;
};

// The figures this program can bake without the content: the procedural figure.
std::vector<BakeFigure> BuiltInFigures();

// Bakes the figures (or only `options.onlyFigure`) into `options.outputDir`/<baker>/<texture>.png
// and writes `options.outputDir`/bake.json. False with `error` set when a figure is unknown or
// cannot be built, a baker made nothing, or a file cannot be written.
bool RunBake(std::span<const BakeFigure> figures, const BakeToolOptions& options, BakeReport* report,
             std::string* error);

// A name made safe as one file name: characters other than letters, digits, '.', '-' and '_'
// become '_', so a clip or figure name can never reach outside the output folder.
std::string SafeFileName(const std::string& name);

}  // namespace Mallow
