// The audio device, through SDL_mixer: owns the device, converts clips to its format once, and
// plays them on mixer channels ("voices") for the audio sources.
//
// When no device opens (no driver, no sound card, or told not to open one) the service stays
// silent: Start returns 0 and sources keep time by the engine clock alone, so the game goes on.
// One service holds the device at a time; a second one stays silent. Clips it has played stay
// converted (and in memory) while it lives. It must not outlive its runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;
class Runtime;

class AudioService {
 public:
  using VoiceId = std::uint64_t;  // 0: none

  struct Options {
    bool openDevice = true;
    int frequency = 44100;
    int channels = 2;
    int chunkSize = 1024;  // sample frames per mix: the latency
  };

  // Registers itself as `runtime`'s audio service and tries to open the device.
  explicit AudioService(Runtime& runtime) : AudioService(runtime, Options{}) {}
  AudioService(Runtime& runtime, Options options);
  ~AudioService();
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // The current runtime's service, or null.
  static AudioService* Current();

  bool deviceOpen() const { return open_; }
  // The SDL audio driver in use ("dummy", "pulseaudio", ...), empty when silent.
  const std::string& driver() const { return driver_; }

  // Plays `clip` once (or looped) at `volume` (0..1) on a free mixer channel. 0 when silent or
  // when every channel (up to kMaxChannels) is taken.
  VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop);
  void SetVolume(VoiceId voice, float volume);
  void Stop(VoiceId voice);
  // Whether the mixer still plays the voice, and at which volume (0 for a voice it does not play).
  bool IsMixing(VoiceId voice) const;
  float VolumeOf(VoiceId voice) const;
  int voicesInUse() const;

  static constexpr int kMaxChannels = 256;

 private:
  struct Chunk;
  Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  int ChannelOf(VoiceId voice) const;
  int FreeChannel();

  Runtime* runtime_;
  bool open_ = false;
  std::string driver_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Chunk>> chunks_;  // by clip id
  std::vector<VoiceId> channelOwner_;
  VoiceId nextVoice_ = 1;
};

}  // namespace engine
