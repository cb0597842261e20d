// The ad settings, read as a data asset through the resource loader like the game reads them:
// any file gives settings (the defaults when it cannot be decoded), never a crash.
#include <cstddef>
#include <cstdint>

#include "engine/storage/resources.hpp"
#include "game/ads/ad_settings.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sinkhole::test::fuzz::QuietLog();
  static engine::Resources resources(sinkhole::test::fuzz::ScratchDir());
  sinkhole::test::fuzz::WriteInput(sinkhole::test::fuzz::ScratchDir() / "AdSettings.json", data, size);
  const Mallow::AdSettings settings = Mallow::LoadAdSettings(resources);
  (void)settings;
  return 0;
}
