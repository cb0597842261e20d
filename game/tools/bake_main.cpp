// sinkhole-bake: bakes the figures' animation clips into vertex-animation textures (PNG files
// and their index) with the three animation bakers.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/tools/bake_tool.hpp"

namespace {

// Command-line front end of the bake: it turns the arguments into options, picks the built-in
// figures and leaves the work to RunBake. Results go to stdout and complaints to stderr, and the
// exit code separates a failed bake (1) from a bad command line (2).
constexpr int kExitFailed = 1;
constexpr int kExitBadUsage = 2;

void PrintUsage() {
  std::fputs(
      "usage: sinkhole-bake [--out DIR] [--figure NAME] [--list]\n"
      "Bakes every clip of each figure into position, normal and tangent textures, one PNG per\n"
      "texture under DIR/<baker>/, and writes the index DIR/bake.json.\n"
      "A picture: column v = vertex v (columns past the vertex count are clear, alpha 0); row f =\n"
      "sample f, the pose at f * clipLength / frames seconds; sample 0 is the picture's BOTTOM row\n"
      "(row height-1-f in the PNG file's top-first order); r, g, b = x, y, z, each decoded as\n"
      "min + byte / 255 * (max - min). bake.json gives per picture the clip, clipLength (s),\n"
      "frames (samples), sampleRate (samples/s), vertexCount, width, height, min and max.\n"
      "  --out DIR       where the pictures go (default: baked)\n"
      "  --figure NAME   bake only this figure\n"
      "  --list          print the figures that can be baked\n"
      "  --help          this text\n",
      stdout);
}

}  // namespace

// Arguments are handled left to right, and the first --help or bad option ends the program, so
// nothing is baked unless the whole line parses.
int main(int argc, char** argv) {
  Mallow::BakeToolOptions options;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. Whatever follows is taken as it stands: "--out --list" sets the directory to
    // "--list".
    auto value = [&](const char* name) -> const char* {
      if (i + 1 < argc) return argv[++i];
      std::fprintf(stderr, "sinkhole-bake: %s needs a value\n", name);
      return nullptr;
    };
    if (arg == "--help" || arg == "-h") {
      PrintUsage();
      return 0;
    } else if (arg == "--list") {
      // Only noted here; the listing waits until the remaining arguments have been checked.
      list = true;
    } else if (arg == "--out") {
      const char* v = value("--out");
      if (!v) return kExitBadUsage;
      options.outputDir = v;
    } else if (arg == "--figure") {
      const char* v = value("--figure");
      if (!v) return kExitBadUsage;
      options.onlyFigure = v;
    } else {
      std::fprintf(stderr, "sinkhole-bake: unknown option '%s'\nTry 'sinkhole-bake --help'.\n", argv[i]);
      return kExitBadUsage;
    }
  }

  const std::vector<Mallow::BakeFigure> figures = Mallow::BuiltInFigures();
  if (list) {
    for (const Mallow::BakeFigure& f : figures) std::printf("%s\n", f.name.c_str());
    return 0;
  }
  Mallow::BakeReport report;
  std::string error;
  // On failure the message comes from error, and the files gathered so far are not printed.
  if (!Mallow::RunBake(figures, options, &report, &error)) {
    std::fprintf(stderr, "sinkhole-bake: %s\n", error.c_str());
    return kExitFailed;
  }
  for (const Mallow::BakedFile& f : report.files)
    std::printf("%s  %dx%d  [%g, %g]\n", f.path.string().c_str(), f.width, f.height, f.min, f.max);
  std::printf("%zu textures, index in %s\n", report.files.size(), (options.outputDir / "bake.json").string().c_str());
  return 0;
}
