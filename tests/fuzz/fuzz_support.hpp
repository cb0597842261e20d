// Helpers the fuzz harnesses share: a scratch folder made once per process, and writing an
// input there as the file a loader reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"

namespace sinkhole::test::fuzz {

// A fresh folder under the system's temporary folder, removed when the process ends normally.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "sinkhole-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// Drops the engine's log lines (still formatted, then discarded): a loader logs every refused
// input, and printing them would slow fuzzing and fill its log.
inline void QuietLog() {
  static const bool quiet = [] {
    engine::log::SetSink([](engine::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
}

// Replaces `file` with the input's bytes.
inline void WriteInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Reads an input front to back as small values; past the end every read gives zeros.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t remaining() const { return size_ - at_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Any float the bytes spell, NaN and infinities included.
  float RawFloat() {
    std::uint8_t bytes[sizeof(float)] = {};
    for (auto& b : bytes) b = Byte();
    float f;
    std::memcpy(&f, bytes, sizeof f);
    return f;
  }
  // A float in [lo, hi], from two bytes.
  float FloatIn(float lo, float hi) {
    const unsigned v = unsigned(Byte()) << 8 | Byte();
    return lo + (hi - lo) * float(v) / 65535.0f;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The game's own data folder in the source tree.
inline std::filesystem::path SourceData() { return std::filesystem::path(SINKHOLE_SOURCE_DIR) / "content" / "data"; }

}  // namespace sinkhole::test::fuzz
