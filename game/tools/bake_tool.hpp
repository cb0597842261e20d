// The bake tool: bakes every clip of each figure with the three animation bakers and writes the
// textures as PNG files an author can look at, with an index (bake.json) that gives each
// picture's value range so the texels can be read back.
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
  // The values of the written columns; the picture maps [min, max] to [0, 1] in every channel.
  float min = 0.0f, max = 0.0f;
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
