// The bake tool: three bakers per figure, pictures and their index.
#include "game/tools/bake_tool.hpp"

#include <algorithm>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture2d.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/tools/animation_clip_texture_baker.hpp"
#include "game/tools/animation_texture_baker.hpp"
#include "game/tools/animator_texture_baker.hpp"
#include "game/tools/info_tex_gen.hpp"
#include "game/tools/procedural_figure.hpp"
#include "game/tools/render_texture_to_texture2d.hpp"

namespace Mallow {

namespace {

namespace fs = std::filesystem;

// Runs three bakers over each chosen figure in a private scene, reads their textures back and
// stores them as PNG files plus one JSON index. RunBake loops over the figures, BakeOne builds and
// drives the bakers, WriteBaker checks their output, and WritePicture scales each texture to bytes
// and adds an entry to the report. WriteIndex runs last, from that report. Failures travel as a
// false return with the reason in *error, and the first one ends the run. This constant caps how
// many frames the animator bake may take.
constexpr int kMaxBakeFrames = 1 << 20;

// Opening, writing and closing are checked together: a failure in any of them leaves the stream in
// a failed state, which the test after close sees. Closing first matters, since buffered bytes may
// not reach the file until then.
bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  *error = "cannot write " + path.string();
  return false;
}

// The texture read back to the CPU, its written columns mapped from their value range to 0..1.
bool WritePicture(engine::Runtime& runtime, const std::string& baker, const std::string& figure, const BakedClipTextures& clip,
                  engine::RenderTexture& texture, const fs::path& folder, BakeReport* report, std::string* error) {
  std::unique_ptr<engine::Texture2D> cpu = RenderTextureToTexture2D::Convert(runtime, &texture);
  const int w = cpu->width(), h = cpu->height();
  // The texture may be wider than the mesh has vertices; the columns beyond hold no vertex and
  // must not affect the range.
  const int columns = std::min(clip.vertexCount, w);
  // Starting from reversed infinities lets the first pixel set both ends. One range covers x, y
  // and z together, so their proportions survive the scaling.
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < columns; ++x) {
      const engine::Vec4 p = cpu->GetPixel(x, y);
      lo = std::min({lo, p.x, p.y, p.z});
      hi = std::max({hi, p.x, p.y, p.z});
    }
  // With no columns the loop never ran, and the infinities would otherwise end up in the report.
  if (columns == 0) lo = hi = 0.0f;
  // A texture with a single value has no range; dividing by 1 instead of 0 maps it to 0, and
  // decoding with min = max gives the value back.
  const float span = hi > lo ? hi - lo : 1.0f;
  engine::Texture2D picture(w, h, engine::TextureFormat::RGBA32, false, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= columns) continue;  // stays clear: no vertex there
      // With lo = -0.5 and hi = 1.5, a component of 0.5 is stored as 0.5 and one of 1.5 as 1.
      const engine::Vec3 v = (engine::Vec3(cpu->GetPixel(x, y)) - lo) / span;
      picture.SetPixel(x, y, engine::Vec4(v, 1.0f));
    }
  BakedFile file;
  file.baker = baker;
  file.figure = figure;
  file.clip = clip.clipName;
  file.texture = texture.name;
  file.path = folder / (SafeFileName(texture.name) + ".png");
  file.width = w;
  file.height = h;
  file.vertexCount = clip.vertexCount;
  file.frames = clip.frames;
  file.clipLength = clip.clipLength;
  file.min = lo;
  file.max = hi;
  // The entry joins the report after its file is written, so the report lists no picture whose
  // write failed.
  if (!WriteBytes(file.path, picture.EncodeToPNG(), error)) return false;
  report->files.push_back(std::move(file));
  return true;
}

// The bakers report trouble to the log and return nothing, so a short list or an entry that was
// not dispatched is how a failed bake shows up here. The check precedes the folder's creation, so
// an incomplete bake writes no pictures for this baker.
bool WriteBaker(engine::Runtime& runtime, const std::string& baker, const std::string& figure, const std::vector<BakedClipTextures>& baked,
                std::size_t expectedClips, const fs::path& outputDir, BakeReport* report, std::string* error) {
  if (baked.size() != expectedClips || std::any_of(baked.begin(), baked.end(), [](const auto& b) { return !b.dispatched; })) {
    *error = baker + " baked " + std::to_string(baked.size()) + " of the " + std::to_string(expectedClips) +
             " clips of '" + figure + "' (see the log)";
    return false;
  }
  const fs::path folder = outputDir / baker;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const BakedClipTextures& clip : baked)
    for (engine::RenderTexture* t : {clip.positions.get(), clip.normals.get(), clip.tangents.get()})
      if (!WritePicture(runtime, baker, figure, clip, *t, folder, report, error)) return false;
  return true;
}

// The clips a figure's own animation components hold.
std::size_t ClipCount(const engine::SceneObject& figure) {
  // The controller takes precedence: if a figure has both components, its legacy states are not
  // counted.
  if (const auto* controller = figure.GetBehaviour<engine::AnimationController>())
    return controller->animationClips().size();
  if (const auto* animation = figure.GetBehaviour<engine::Animation>()) return animation->states().size();
  return 0;
}

// Builds the figure anew for each baker, so the poses set by one do not disturb another. All the
// baking happens before the first picture is written. The frame loop, its scene and the kernel are
// local, so nothing carries over to the next figure.
bool BakeOne(const BakeFigure& figure, const fs::path& outputDir, BakeReport* report, std::string* error) {
  engine::FrameLoop loop;
  engine::AnimationSystem animation(loop.runtime());
  animation.Install(loop);
  engine::Scene* scene = loop.scenes().CreateScene("Bake");
  // One kernel serves all three bakers, which are handed a plain pointer; it must stay alive until
  // the last of them has dispatched.
  const std::unique_ptr<engine::ComputeShader> infoTexGen = MakeInfoTexGen();

  auto build = [&]() -> std::unique_ptr<engine::SceneObject> {
    std::unique_ptr<engine::SceneObject> made = figure.build ? figure.build() : nullptr;
    if (!made) *error = "the builder of '" + figure.name + "' made no figure";
    return made;
  };

  // The legacy baker needs a legacy animation: one is made from the controller's clips.
  std::unique_ptr<engine::SceneObject> legacyFigure = build();
  if (!legacyFigure) return false;
  const std::size_t clips = ClipCount(*legacyFigure);
  if (clips == 0) {
    *error = "figure '" + figure.name + "' has no clips to bake";
    return false;
  }
  // The count above was not zero, so a figure without a legacy animation must have a controller,
  // and the pointer used below is not null.
  if (!legacyFigure->GetBehaviour<engine::Animation>()) {
    auto* legacy = legacyFigure->AddBehaviour<engine::Animation>();
    legacy->playAutomatically = false;
    for (const auto& clip : legacyFigure->GetBehaviour<engine::AnimationController>()->animationClips())
      legacy->AddClip(clip, clip->name);
  }
  // Counted from the states, after any were added, because those are what the legacy baker walks.
  const std::size_t legacyClips = legacyFigure->GetBehaviour<engine::Animation>()->states().size();
  auto* animationBaker = legacyFigure->AddBehaviour<AnimationTextureBaker>();
  animationBaker->infoTexGen = infoTexGen.get();
  // The scene takes the object over here; animationBaker still points to the component inside it.
  scene->Adopt(std::move(legacyFigure));

  std::unique_ptr<engine::SceneObject> controllerFigure = build();
  if (!controllerFigure) return false;
  AnimatorTextureBaker* animatorBaker = nullptr;
  std::size_t controllerClips = 0;
  // A figure without a controller skips this baker: animatorBaker stays null, and the wait and the
  // writing below both test for that.
  if (const auto* controller = controllerFigure->GetBehaviour<engine::AnimationController>()) {
    controllerClips = controller->animationClips().size();
    animatorBaker = controllerFigure->AddBehaviour<AnimatorTextureBaker>();
    animatorBaker->infoTexGen = infoTexGen.get();
    scene->Adopt(std::move(controllerFigure));
  }

  std::unique_ptr<engine::SceneObject> clipFigure = build();
  if (!clipFigure) return false;
  auto* clipBaker = clipFigure->AddBehaviour<AnimationClipTextureBaker>();
  clipBaker->infoTexGen = infoTexGen.get();
  scene->Adopt(std::move(clipFigure));
  // Reset fills the clip list that the menu entry then bakes; in the other order the list would
  // still be empty.
  clipBaker->Reset();
  clipBaker->RunMenuEntry(AnimationClipTextureBaker::kBakeMenuEntry);
  // Counts the entries that are not null, matching the ones the clip baker does not skip.
  const auto listed = static_cast<std::size_t>(std::count_if(clipBaker->clips.begin(), clipBaker->clips.end(),
                                                             [](const auto& c) { return c != nullptr; }));

  // Start runs within this frame, so the kernel pointers had to be set before it.
  loop.Frame(1.0f / 60.0f);  // the legacy baker bakes as it starts; the animator's routine begins
  if (animatorBaker && !loop.RunUntil([&] { return animatorBaker->finished(); }, kMaxBakeFrames)) {
    *error = "the animator bake of '" + figure.name + "' did not finish";
    return false;
  }
  // The chain stops at the first baker that fails; pictures already written stay on disk.
  return WriteBaker(loop.runtime(), "AnimationTextureBaker", figure.name, animationBaker->bakedTextures, legacyClips, outputDir, report,
                    error) &&
         (!animatorBaker || WriteBaker(loop.runtime(), "AnimatorTextureBaker", figure.name, animatorBaker->bakedTextures, controllerClips,
                                       outputDir, report, error)) &&
         WriteBaker(loop.runtime(), "AnimationClipTextureBaker", figure.name, clipBaker->bakedTextures, listed, outputDir, report,
                    error);
}

// Writes one object per picture, with its path relative to the output directory and with forward
// slashes, so the folder can be moved as a whole. The ordered JSON type keeps the keys in the
// order given here.
bool WriteIndex(const BakeReport& report, const fs::path& outputDir, std::string* error) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const BakedFile& f : report.files) {
    // The library reads a list of pairs that each begin with a string as an object, so this
    // appends one object to the array.
    files.push_back({{"baker", f.baker},
                     {"figure", f.figure},
                     {"clip", f.clip},
                     {"texture", f.texture},
                     {"file", fs::relative(f.path, outputDir).generic_string()},
                     {"width", f.width},
                     {"height", f.height},
                     {"vertexCount", f.vertexCount},
                     {"frames", f.frames},
                     {"clipLength", f.clipLength},
                     {"sampleRate", f.sampleRate()},
                     {"min", f.min},
                     {"max", f.max}});
  }
  const nlohmann::ordered_json index = {
      {"about", "vertex animation textures of position, normal and tangent, one picture a clip and texture"},
      {"layout",
       {{"columns", "column v is vertex v, 0 .. vertexCount - 1; later columns are clear (alpha 0)"},
        {"rows", "row f is sample f, 0 .. frames - 1, the pose at time f * clipLength / frames seconds "
                 "(sampleRate samples a second)"},
        {"row0", "sample 0 is the picture's bottom row: in the PNG file's row order (top first) sample f "
                 "is row height - 1 - f"},
        {"channels", "r, g, b = x, y, z, each value = min + byte / 255 * (max - min), with the file's own "
                     "min and max for all three channels; a = 255 where a vertex was written"}}},
      {"files", files}};
  const std::string text = index.dump(2) + "\n";
  return WriteBytes(outputDir / "bake.json", std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

}  // namespace

std::vector<BakeFigure> BuiltInFigures() { return {{kProceduralFigureName, BuildProceduralFigure}}; }

// Replaces each byte outside letters, digits, dot, dash and underscore, so "a b/c" gives "a_b_c"
// and a separator cannot lead into another folder.
std::string SafeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) c = '_';
  }
  // These names are empty or mean a directory; the prefix turns ".." into "_..", an ordinary file
  // name.
  if (out.empty() || out == "." || out == "..") out.insert(out.begin(), '_');
  return out;
}

// report may be null, error may not, as failures write through it. Entries are appended to the
// report given, and the index lists all it holds, earlier ones included. After a failure no index
// is written.
bool RunBake(std::span<const BakeFigure> figures, const BakeToolOptions& options, BakeReport* report,
             std::string* error) {
  BakeReport local;
  BakeReport& out = report ? *report : local;
  // Tells a filter that matched nothing from a finished run, which would otherwise write an empty
  // index and succeed.
  bool any = false;
  std::error_code ec;
  fs::create_directories(options.outputDir, ec);
  if (ec) {
    *error = "cannot create " + options.outputDir.string() + ": " + ec.message();
    return false;
  }
  for (const BakeFigure& figure : figures) {
    if (!options.onlyFigure.empty() && figure.name != options.onlyFigure) continue;
    any = true;
    if (!BakeOne(figure, options.outputDir, &out, error)) return false;
  }
  if (!any) {
    *error = options.onlyFigure.empty() ? "no figures to bake" : "no figure named '" + options.onlyFigure + "'";
    return false;
  }
  return WriteIndex(out, options.outputDir, error);
}

}  // namespace Mallow
