// Audio clips: WAV loading through SDL (its chunks checked first), generated tones and clicks.
#include "engine/audio/audio_clip.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/log.hpp"

namespace engine {

namespace {
// Makes audio clips of interleaved 16-bit samples, either decoded from WAV data or generated.
// LoadWAV and FromWAV both end in DecodeWav, which checks the chunk layout, lets SDL parse the
// data and converts it to 16 bits. Decoded and generated samples alike pass through FromSamples,
// which refuses channel counts, rates and sample counts that do not fit together. Failures are
// logged and give a null pointer. The counter here is shared by all clips and gives each a new id,
// starting at 1.
std::atomic<std::uint64_t> g_nextId{1};
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

// Takes its arguments unchecked; FromSamples is the route that validates them. The atomic
// increment keeps ids distinct when clips are made on several threads.
AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(samples)), channels_(channels), frequency_(frequency), id_(g_nextId++) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> samples, int channels,
                                                  int frequency) {
  // The channel test comes first, so the modulus never divides by zero. Seven samples in 2
  // channels are refused, while an empty list passes as a clip of no frames.
  if (channels < 1 || channels > 8 || frequency < 1 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    log::Error("audio clip '" + name + "': " + std::to_string(samples.size()) + " samples, " +
               std::to_string(channels) + " channels at " + std::to_string(frequency) +
               " Hz do not make whole frames");
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

namespace {

// Builds the value byte by byte, so it depends on neither the host's byte order nor alignment: 10
// 00 00 00 in hex gives 16.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Walks the RIFF chunks of a WAVE file: every chunk must lie within the bytes there are, and
// there must be a format chunk and a data chunk. Empty when the layout is sound, else why not.
std::string CheckWaveLayout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return "not a RIFF WAVE file";
  bool format = false, data = false;
  std::size_t at = 12;
  // `at` never exceeds the size here, because of the check above and the break below, so the
  // unsigned subtraction cannot wrap. Fewer than 8 bytes left at the end cannot hold a chunk
  // header and are ignored.
  while (bytes.size() - at >= 8) {
    const std::uint8_t* header = bytes.data() + at;
    std::string id(reinterpret_cast<const char*>(header), 4);
    for (char& c : id)
      if (c < 0x20 || c > 0x7e) c = '?';  // a damaged id is shown, not printed raw
    const std::uint64_t size = Le32(header + 4);
    const std::size_t left = bytes.size() - at - 8;
    // Comparing with what is left, instead of adding the size to `at` first, avoids overflow for a
    // huge declared size.
    if (size > left)
      return "its '" + id + "' chunk declares " + std::to_string(size) + " bytes, but only " + std::to_string(left) +
             " follow in the file";
    if (id == "fmt ") {
      if (size < 16) return "its format chunk is " + std::to_string(size) + " bytes, less than the 16 it needs";
      format = true;
    }
    if (id == "data") data = true;
    // A 5-byte chunk moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
    if (at > bytes.size()) break;                          // a last odd chunk without its pad byte
  }
  if (!format) return "it has no format chunk";
  if (!data) return "it has no data chunk";
  return {};
}

// Decodes a WAVE file's bytes into a clip named `name`; errors name the sound as `label`.
std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string name, const std::string& label);

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWAV(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // The stream was opened at its end, so the position is the file size; -1 covers a failed open
  // and a failed tell alike.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) {
    log::Error("cannot load the sound '" + path + "': the file cannot be opened");
    return nullptr;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(size) > kMaxWavBytes) {
    log::Error("cannot load the sound '" + path + "': it is " + std::to_string(size) + " bytes, more than the " +
               std::to_string(kMaxWavBytes) + " a clip may have");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  // An empty file skips the read and is turned down later by the layout check.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    log::Error("cannot load the sound '" + path + "': the file cannot be read");
    return nullptr;
  }
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // Only the last extension goes: "sounds/step.left.wav" becomes "step.left".
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
  return DecodeWav(bytes, std::move(name), path);
}

std::shared_ptr<AudioClip> AudioClip::FromWAV(std::span<const std::uint8_t> bytes, std::string name) {
  // The name is moved into the call below, so error messages need their own copy.
  const std::string label = name;
  return DecodeWav(bytes, std::move(name), label);
}

namespace {

std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string name, const std::string& label) {
  auto fail = [&](const std::string& why) {
    log::Error("cannot load the sound '" + label + "': " + why);
    return nullptr;
  };
  if (bytes.size() > AudioClip::kMaxWavBytes)
    return fail(std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(AudioClip::kMaxWavBytes) +
                " a clip may have");
  if (const std::string why = CheckWaveLayout(bytes); !why.empty()) return fail(why);

  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `rw`, on failure as well. On success `buffer` belongs to SDL's
  // allocator, and each path from here on must release it with SDL_FreeWAV.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return fail(SDL_GetError());
  if (spec.channels == 0 || spec.freq <= 0) {
    SDL_FreeWAV(buffer);
    return fail("its format has " + std::to_string(spec.channels) + " channels at " + std::to_string(spec.freq) + " Hz");
  }
  // A data chunk without samples is not an error; it gives an empty clip.
  if (length == 0 || !buffer) {
    SDL_FreeWAV(buffer);
    return AudioClip::FromSamples(std::move(name), {}, spec.channels, spec.freq);
  }
  SDL_AudioCVT cvt;
  // Only the sample format changes; channels and rate are the same on both sides. AUDIO_S16SYS is
  // in the host's byte order, so the result can be copied straight into int16_t.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq) < 0) {
    SDL_FreeWAV(buffer);
    return fail(std::string("cannot convert its samples: ") + SDL_GetError());
  }
  // SDL converts in place and may need more room than the input: 1000 bytes with a len_mult of 2
  // take 2000.
  std::vector<Uint8> converted(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(converted.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = converted.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(std::string("cannot convert its samples: ") + SDL_GetError());
  // SDL sets len_cvt only when it converts, so data already in the right format keeps its loaded
  // length.
  const std::size_t convertedBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
  // Halving turns bytes into samples and drops an odd last byte.
  std::vector<std::int16_t> samples(std::min(convertedBytes, converted.size()) / 2);
  if (!samples.empty()) std::memcpy(samples.data(), converted.data(), samples.size() * 2);
  // Drop a trailing partial frame rather than refuse the file.
  samples.resize(samples.size() - samples.size() % spec.channels);
  return AudioClip::FromSamples(std::move(name), std::move(samples), spec.channels, spec.freq);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequencyHz, float seconds, float amplitude,
                                           int sampleRate) {
  // Half a second at 44100 Hz gives 22050 frames; a negative duration gives none.
  const int frames = std::max(0, static_cast<int>(std::lround(seconds * static_cast<float>(sampleRate))));
  // The fade lasts 1/200 of a second, 220 frames at 44100 Hz, but at most half the tone, so the
  // two ramps do not overlap. Starting or ending abruptly would be heard as a click.
  const int fade = std::min(frames / 2, sampleRate / 200);
  // Clamping the amplitude to 1 keeps the samples within the 16-bit range.
  const double a = std::clamp(amplitude, 0.0f, 1.0f) * 32767.0;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    double envelope = 1.0;
    // The smallest of the three wins: with a fade of 220, frame 0 gives 0, frame 110 gives 0.5,
    // and the last frame gives 0 again.
    if (fade > 0) envelope = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
    samples[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(a * envelope * std::sin(kTwoPi * frequencyHz * i / sampleRate)));
  }
  // A sample rate of 0 yields no frames; raising it to 1 lets FromSamples accept the empty clip.
  return FromSamples(std::move(name), std::move(samples), 1, std::max(sampleRate, 1));
}

std::shared_ptr<AudioClip> AudioClip::Click(std::string name, float seconds, int sampleRate) {
  const int frames = std::max(0, static_cast<int>(std::lround(seconds * static_cast<float>(sampleRate))));
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  // Scaling by the frame count gives the same shape at any length: the peak level falls from 24000
  // to about 1200 halfway and about 60 at the end. No fade-in is needed, as the sine starts at
  // zero.
  const double decay = frames > 0 ? 6.0 / frames : 0.0;  // down to e^-6 by the end
  for (int i = 0; i < frames; ++i)
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
        std::lround(24000.0 * std::exp(-decay * i) * std::sin(kTwoPi * 2200.0 * i / sampleRate)));
  return FromSamples(std::move(name), std::move(samples), 1, std::max(sampleRate, 1));
}

}  // namespace engine
