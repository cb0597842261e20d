// The game's content loader, one data file at a time: a scratch data folder holds the game's
// own files and the input replaces one of them (SINKHOLE_FUZZ_FILE, e.g. "levels/level_01.json").
// The load either succeeds or fails with a message that names the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "content/game/game_data.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

const std::filesystem::path& DataRoot() {
  static const std::filesystem::path root = [] {
    namespace fs = std::filesystem;
    const fs::path dir = sinkhole::test::fuzz::ScratchDir() / "data";
    fs::create_directories(dir / "levels");
    for (const char* name : {"hole_data.json", "fighters.json", "upgrades.json", "ground.json", "levels/level_01.json"})
      fs::copy_file(sinkhole::test::fuzz::SourceData() / name, dir / name, fs::copy_options::overwrite_existing);
    return dir;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sinkhole::test::fuzz::QuietLog();
  const std::filesystem::path file = DataRoot() / SINKHOLE_FUZZ_FILE;
  sinkhole::test::fuzz::WriteInput(file, data, size);
  std::string error;
  const auto loaded = content::game::LoadGameData(DataRoot(), &error);
  if (!loaded && error.find(file.filename().string()) == std::string::npos) __builtin_trap();  // unnamed failure
  return 0;
}
