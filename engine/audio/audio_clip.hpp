// A sound in memory: 16-bit PCM samples, loaded from a WAV file or made in code (a tone, a click).
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Files larger than this are refused unread.
  static constexpr std::size_t kMaxWavBytes = 256u << 20;

  // Loads a WAV file (any format SDL reads) as 16-bit samples with its channels and rate kept.
  // Null, with an error naming the file, when it cannot be read.
  static std::shared_ptr<AudioClip> LoadWAV(const std::string& path);
  // The same from the file's bytes, named `name` (errors name it too). The RIFF chunks are
  // checked against the bytes there are before SDL decodes them, so a header that declares
  // more than the file holds is refused instead of allocated. A data chunk of no samples gives
  // an empty clip.
  static std::shared_ptr<AudioClip> FromWAV(std::span<const std::uint8_t> bytes, std::string name);
  // A sine tone with 5 ms fades at both ends, mono.
  static std::shared_ptr<AudioClip> Tone(std::string name, float frequencyHz, float seconds, float amplitude = 0.5f,
                                         int sampleRate = 44100);
  // A short decaying click, mono.
  static std::shared_ptr<AudioClip> Click(std::string name, float seconds = 0.03f, int sampleRate = 44100);
  // Samples interleaved by channel; null with an error for channels outside 1..8, a rate below
  // 1 or a sample count that is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<std::int16_t> samples, int channels,
                                                int frequency);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames: samples per channel.
  int samples() const { return static_cast<int>(data_.size()) / channels_; }
  // Seconds.
  float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
  const std::vector<std::int16_t>& data() const { return data_; }
  // Unique among the clips of this process (caches key on it).
  std::uint64_t id() const { return id_; }

  AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int frequency);

 private:
  std::string name_;
  std::vector<std::int16_t> data_;
  int channels_;
  int frequency_;
  std::uint64_t id_;
};

}  // namespace engine
