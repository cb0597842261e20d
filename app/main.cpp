// The `sinkhole` executable: parses the command line, opens the player, builds the first scene
// and runs the windowed or the headless driver.
#include <cstdio>
#include <random>
#include <string>

#include "app/options.hpp"
#include "app/test_scene.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/player/headless_driver.hpp"
#include "engine/player/player.hpp"
#include "engine/player/windowed_driver.hpp"
#include "engine/storage/key_value_store.hpp"

namespace {

constexpr int kExitBadUsage = 2;

// The store lives for the whole run. An explicit --store that cannot be opened stops the run
// (nothing would be saved where the user asked); the default place failing only warns.
bool OpenStore(const sinkhole_app::Options& o, engine::KeyValueStore* store) {
  if (!o.storePath.empty()) {
    if (store->Open(o.storePath)) return true;
    std::fprintf(stderr, "sinkhole: cannot open the store '%s': %s\n", o.storePath.c_str(),
                 store->lastError().c_str());
    return false;
  }
  if (!store->Open(engine::DefaultStorePath()))
    engine::log::Warning("store: " + store->lastError() + "; progress will not be saved");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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

  // Without --seed every run differs; the seed is logged so that one can be played again.
  const std::uint64_t seed = o.seed ? *o.seed : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  engine::random::Seed(seed);
  engine::log::Info("seed " + std::to_string(seed));

  engine::KeyValueStore store;  // before the player: it outlives the scenes that use it
  engine::Player player;
  engine::PlayerSettings settings;
  settings.windowed = !o.headless;
  settings.pictures = !o.screenshotPath.empty();
  settings.width = o.width;
  settings.height = o.height;
  if (!player.Open(settings, &error)) {
    std::fprintf(stderr, "sinkhole: %s\n", error.c_str());
    return engine::kRunFailed;
  }
  if (!OpenStore(o, &store)) return engine::kRunFailed;
  player.runtime().SetService<engine::KeyValueStore>(&store);

  sinkhole_app::BuildTestScene(player);

  engine::RunSettings run;
  run.frames = o.frames;
  run.screenshotPath = o.screenshotPath;
  run.screenshotFrame = o.screenshotFrame;
  const int code = o.headless ? engine::RunHeadless(player, run) : engine::RunWindowed(player, run);
  player.runtime().SetService<engine::KeyValueStore>(nullptr);
  return code;
}
