// The WAV loader: any bytes give a clip or null (with an error in the log), never a crash, and
// a clip holds whole frames.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/audio_clip.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sinkhole::test::fuzz::QuietLog();
  const auto clip = engine::AudioClip::FromWAV(std::span<const std::uint8_t>(data, size), "fuzzed.wav");
  if (clip && (clip->channels() < 1 || clip->data().size() % static_cast<std::size_t>(clip->channels()) != 0)) __builtin_trap();
  return 0;
}
