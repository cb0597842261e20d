// Audio clips: WAV loading through SDL, generated tones and clicks.
#include "engine/audio/audio_clip.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(samples)), channels_(channels), frequency_(frequency), id_(g_nextId++) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> samples, int channels,
                                                  int frequency) {
  if (channels < 1 || channels > 8 || frequency < 1 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    log::Error("audio clip '" + name + "': " + std::to_string(samples.size()) + " samples, " +
               std::to_string(channels) + " channels at " + std::to_string(frequency) +
               " Hz do not make whole frames");
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::LoadWAV(const std::string& path) {
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
    log::Error("cannot load the sound '" + path + "': " + SDL_GetError());
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq) < 0) {
    log::Error("cannot convert the sound '" + path + "': " + SDL_GetError());
    SDL_FreeWAV(buffer);
    return nullptr;
  }
  std::vector<Uint8> bytes(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(bytes.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = bytes.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    log::Error("cannot convert the sound '" + path + "': " + SDL_GetError());
    return nullptr;
  }
  const std::size_t converted = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
  std::vector<std::int16_t> samples(converted / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // Drop a trailing partial frame rather than refuse the file.
  samples.resize(samples.size() - samples.size() % spec.channels);
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
  return FromSamples(std::move(name), std::move(samples), spec.channels, spec.freq);
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequencyHz, float seconds, float amplitude,
                                           int sampleRate) {
  const int frames = std::max(0, static_cast<int>(std::lround(seconds * static_cast<float>(sampleRate))));
  const int fade = std::min(frames / 2, sampleRate / 200);
  const double a = std::clamp(amplitude, 0.0f, 1.0f) * 32767.0;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    double envelope = 1.0;
    if (fade > 0) envelope = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
    samples[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(a * envelope * std::sin(kTwoPi * frequencyHz * i / sampleRate)));
  }
  return FromSamples(std::move(name), std::move(samples), 1, std::max(sampleRate, 1));
}

std::shared_ptr<AudioClip> AudioClip::Click(std::string name, float seconds, int sampleRate) {
  const int frames = std::max(0, static_cast<int>(std::lround(seconds * static_cast<float>(sampleRate))));
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  const double decay = frames > 0 ? 6.0 / frames : 0.0;  // down to e^-6 by the end
  for (int i = 0; i < frames; ++i)
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
        std::lround(24000.0 * std::exp(-decay * i) * std::sin(kTwoPi * 2200.0 * i / sampleRate)));
  return FromSamples(std::move(name), std::move(samples), 1, std::max(sampleRate, 1));
}

}  // namespace engine
