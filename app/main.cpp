// The `sinkhole` executable: parses the command line, opens the player, starts the game (or the
// engine's test scene) and runs the windowed or the headless driver.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <random>
#include <string>

#include "app/autoplay.hpp"
#include "app/autoplay_stage_report.hpp"
#include "app/frame_stats.hpp"
#include "app/options.hpp"
#include "app/record_replay.hpp"
#include "app/store_notices.hpp"
#include "app/test_hooks.hpp"
#include "app/test_scene.hpp"
#include "content/game/game_data.hpp"
#include "content/game/stage_feedback.hpp"
#include "content/game/stage_scenes.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/player/headless_driver.hpp"
#include "engine/player/player.hpp"
#include "engine/player/windowed_driver.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/resources.hpp"
#include "game/ads/desktop_ad_services.hpp"
#include "game/ads/install_ad_manager.hpp"
#include "game/main/event_trace_writer.hpp"

namespace {

constexpr int kExitBadUsage = 2;

// The store lives for the whole run. An explicit --store that cannot be opened stops the run
// (nothing would be saved where the user asked); the default place failing only warns. The
// store has logged why it failed, so these lines only say what follows from it.
bool OpenStore(const sinkhole_app::Options& o, engine::KeyValueStore* store, sinkhole_app::RecordReplay& rr) {
  if (rr.replay()) {  // never the player's own save
    if (store->Open(rr.ReplayStorePath(o))) return true;
    std::fprintf(stderr, "sinkhole: stopping: the replay's store cannot be opened\n");
    return false;
  }
  if (!o.storePath.empty()) {
    if (store->Open(o.storePath)) return true;
    std::fprintf(stderr, "sinkhole: stopping: the store given with --store cannot be opened\n");
    return false;
  }
  if (!store->Open(engine::DefaultStorePath())) engine::log::Warning("progress will not be saved in this run");
  return true;
}

// The --trace file and its writer, hooked to the game's event bus for the whole run.
class Trace {
 public:
  bool Open(const std::string& path, engine::Runtime& runtime) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
      std::fprintf(stderr, "sinkhole: cannot write the trace file '%s': %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
    writer_ = std::make_unique<Mallow::EventTraceWriter>(file_, &runtime.scenes());
    trace_ = &Mallow::EventTrace::Of(runtime);
    trace_->SetObserver(writer_.get());
    return true;
  }
  ~Trace() {
    if (!writer_) return;
    trace_->SetObserver(nullptr);
    writer_.reset();
    std::fclose(file_);
  }

 private:
  std::FILE* file_ = nullptr;
  Mallow::EventTrace* trace_ = nullptr;
  std::unique_ptr<Mallow::EventTraceWriter> writer_;
};

// glibc hands the top of its heap back to the system as soon as 128 KB of it is free, and
// serves blocks above a moving threshold with fresh mappings. A frame's big short-lived blocks
// (the GL driver's vertex and binning buffers grow with the crowd on screen) then come back as
// new pages every frame, and the main thread spends milliseconds in page faults. Keep freed
// memory for the next frame instead: the peak stays what a frame needs, it is just not
// returned and faulted in again.
void KeepFreedHeapForTheNextFrame() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedHeapForTheNextFrame();
  // A write past the file-size limit (the store, the trace, a screenshot) fails and is reported
  // like any failed write, instead of the signal ending the game.
  engine::IgnoreFileSizeSignal();
  sinkhole_app::Options o;
  std::string error;
  if (!sinkhole_app::ParseOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "sinkhole: %s\nTry 'sinkhole --help' for the options.\n", error.c_str());
    return kExitBadUsage;
  }
  if (o.help) {
    std::fputs(sinkhole_app::Usage("sinkhole").c_str(), stdout);
    return 0;
  }
  sinkhole_app::TestHooks testHooks;
  if (!testHooks.Read(&error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return kExitBadUsage;
  }

  const std::filesystem::path dataRoot =
      o.dataPath.empty() ? content::game::DefaultDataRoot() : std::filesystem::path(o.dataPath);
  sinkhole_app::RecordReplay recordReplay;
  if (!recordReplay.LoadReplay(o, dataRoot, &error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return engine::kRunFailed;
  }
  if (const sinkhole_app::Recording* r = recordReplay.replay()) {
    o.seed = r->seed;
    o.width = r->width;
    o.height = r->height;
  }
  // Without --seed every run differs; the seed is logged so that one can be played again.
  const std::uint64_t seed = o.seed ? *o.seed : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  engine::random::Seed(seed);
  engine::log::Info("seed " + std::to_string(seed));

  engine::KeyValueStore store;  // before the player: it outlives the scenes that use it
  engine::Resources resources;  // content/data: the game's data assets
  engine::Player player;
  engine::PlayerSettings settings;
  settings.windowed = !o.headless;
  settings.pictures = !o.screenshotPath.empty();
  settings.width = o.width;
  settings.height = o.height;
  settings.headlessAudio = o.sound;
  settings.vsync = !o.uncapped;
  if (!player.Open(settings, &error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return engine::kRunFailed;
  }
  if (!OpenStore(o, &store, recordReplay)) return engine::kRunFailed;
  if (!recordReplay.PrepareReplayStore(store, &error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return engine::kRunFailed;
  }
  player.runtime().SetService<engine::KeyValueStore>(&store);
  // The game queues its saves; each frame hears which of them failed (logged by the store).
  player.loop().AddHook(engine::FrameStage::End, [&store](float) { store.ReportWrites(); });
  resources.SetClock(&player.runtime().time());
  player.runtime().SetService<engine::Resources>(&resources);
  sinkhole_app::FrameStats stats;
  if (o.bench) stats.Install(player);
  Mallow::DesktopAdServices adServices(player.runtime(), player.loop());  // the SDKs' desktop stand-ins
  Trace trace;  // after the player's scenes: unhooked before they go
  if (!o.tracePath.empty() && !trace.Open(o.tracePath, player.runtime())) return engine::kRunFailed;

  if (o.testScene) {
    sinkhole_app::BuildTestScene(player);
  } else {
    // Bad content stops the run here, with the file and the field that are wrong.
    std::shared_ptr<const content::game::GameData> data = content::game::LoadGameData(dataRoot, &error);
    if (!data) {
      std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
      return engine::kRunFailed;
    }
    resources.SetRoot(dataRoot);
    content::game::SetGameData(player.runtime(), std::move(data));
    content::game::StageFeedback::SetMuted(o.mute);
    content::game::RegisterStageScenes(player.runtime().scenes());
    // The ad manager sits in the start-up scene, loaded once, and starts the SDKs there.
    if (engine::Scene* startup = player.runtime().scenes().LoadNow(content::game::kStartupScene))
      Mallow::InstallAdManager(*startup, Mallow::LoadAdSettings(resources));
    sinkhole_app::InstallStoreNotices(player, store);
  }
  testHooks.Install(player, resources);
  sinkhole_app::Autoplay bot(player, *sinkhole_app::ParseAutoplayProfile(o.autoplayProfile), o.seed.value_or(0));
  if (o.autoplay) bot.Install();
  // After the bot: a recording keeps what it pushes too.
  if (!recordReplay.Install(player, o, seed, dataRoot, store, &error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return engine::kRunFailed;
  }
  sinkhole_app::StageReport report(player, o.stages);
  if (!o.statsPath.empty() && !report.WriteStatsTo(o.statsPath, &error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return engine::kRunFailed;
  }
  report.Install();

  engine::RunSettings run;
  run.frames = o.frames;
  run.screenshotPath = o.screenshotPath;
  run.screenshotFrame = o.screenshotFrame;
  run.frameTimes = recordReplay.frameTimes();
  run.uncapped = o.uncapped;
  const int code = o.headless ? engine::RunHeadless(player, run) : engine::RunWindowed(player, run);
  if (o.bench) stats.Print(stdout);
  player.runtime().SetService<engine::Resources>(nullptr);
  resources.SetClock(nullptr);
  player.runtime().SetService<engine::KeyValueStore>(nullptr);
  return code;
}
