// The audio service: opening the SDL_mixer device, clip conversion, channel bookkeeping.
#include "engine/audio/audio_service.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

namespace {
// SDL_mixer keeps one device for the whole process, so this flag is shared by every service. It is
// set only after a successful open and cleared by the service that set it.
bool g_deviceTaken = false;
constexpr int kStartChannels = 16;

// Maps 0..1 to the mixer's integer scale of 0..128, rounding to nearest: 0.7 gives 89.6 + 0.5, cut
// to 90. Out-of-range volumes are clamped first.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

// A clip in the device's format; the chunk points into `pcm`.
struct AudioService::Chunk {
  std::shared_ptr<const AudioClip> clip;
  // Must not be resized or freed while `chunk` exists, because the mixer reads the samples from
  // here without copying them.
  std::vector<Uint8> pcm;
  Mix_Chunk* chunk = nullptr;
};

AudioService::AudioService(Runtime& runtime, Options options) : runtime_(&runtime) {
  // Registered before the early returns below, so a silent service can still be found and called.
  runtime_->SetService<AudioService>(this);
  if (!options.openDevice) return;
  if (g_deviceTaken) {
    log::Warning("audio: another audio service holds the device; this one stays silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    log::Warning(std::string("audio: no audio driver (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, options.channels, options.chunkSize) < 0) {
    log::Warning(std::string("audio: cannot open the audio device (") + Mix_GetError() +
                 "); the game runs without sound");
    // Balances the successful SDL_InitSubSystem above; the destructor won't, since `open_` stays
    // false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  g_deviceTaken = true;
  if (const char* d = SDL_GetCurrentAudioDriver()) driver_ = d;
  // The index is the mixer channel and the value the voice owning it, 0 when free. Without a
  // device the table stays empty, so voice lookups fail before any mixer call.
  channelOwner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kStartChannels)), 0);
}

AudioService::~AudioService() {
  if (open_) {
    // Order matters: playback stops before the chunks go, each chunk is freed before the samples
    // it points to, and the device closes last.
    Mix_HaltChannel(-1);
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c->chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceTaken = false;
  }
  // Another service may have registered since, and its entry must stay.
  if (runtime_->GetService<AudioService>() == this) runtime_->SetService<AudioService>(nullptr);
}

AudioService* AudioService::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->GetService<AudioService>() : nullptr;
}

AudioService::Chunk* AudioService::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = chunks_.find(clip->id()); it != chunks_.end()) return it->second.get();
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), clip->frequency(), format,
                        static_cast<Uint8>(channels), frequency) < 0) {
    log::Error("audio: cannot convert '" + clip->name() + "' for the device: " + SDL_GetError());
    return nullptr;
  }
  auto c = std::make_unique<Chunk>();
  c->clip = clip;
  const std::size_t bytes = clip->data().size() * sizeof(std::int16_t);
  // SDL converts in place, so the buffer needs room for the largest intermediate size, `len_mult`
  // times the input. The result may be shorter, hence the second resize below.
  c->pcm.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(c->pcm.data(), clip->data().data(), bytes);
  std::size_t converted = bytes;
  if (cvt.needed) {
    cvt.buf = c->pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) < 0) {
      log::Error("audio: cannot convert '" + clip->name() + "' for the device: " + SDL_GetError());
      return nullptr;
    }
    converted = static_cast<std::size_t>(cvt.len_cvt);
  }
  c->pcm.resize(converted);
  // Taken only after the final resize, which fixes both the address and the length the mixer will
  // use.
  c->chunk = Mix_QuickLoad_RAW(c->pcm.data(), static_cast<Uint32>(c->pcm.size()));
  if (!c->chunk) {
    log::Error("audio: cannot load '" + clip->name() + "' into the mixer: " + Mix_GetError());
    return nullptr;
  }
  Chunk* raw = c.get();
  // The map owns the Chunk through a pointer, so `raw` stays valid when later inserts rehash the
  // map.
  chunks_.emplace(clip->id(), std::move(c));
  return raw;
}

// Returns the lowest unowned channel. When all are owned it doubles the mixer's channels up to
// kMaxChannels and returns the first new one: with 16 taken, it grows to 32 and returns 16.
int AudioService::FreeChannel() {
  for (std::size_t i = 0; i < channelOwner_.size(); ++i)
    if (channelOwner_[i] == 0) return static_cast<int>(i);
  const int have = static_cast<int>(channelOwner_.size());
  if (have >= kMaxChannels) return -1;
  const int now = Mix_AllocateChannels(std::min(have * 2, kMaxChannels));
  channelOwner_.resize(static_cast<std::size_t>(now), 0);
  return now > have ? have : -1;
}

int AudioService::ChannelOf(VoiceId voice) const {
  // 0 marks free channels in the table, so without this check voice 0 would match the first free
  // one.
  if (voice == 0) return -1;
  for (std::size_t i = 0; i < channelOwner_.size(); ++i)
    if (channelOwner_[i] == voice) return static_cast<int>(i);
  return -1;
}

AudioService::VoiceId AudioService::Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  if (!open_ || !clip || clip->samples() == 0) return 0;
  Chunk* c = ChunkFor(clip);
  if (!c) return 0;
  const int channel = FreeChannel();
  if (channel < 0) return 0;
  // A channel keeps the volume of its previous voice, so the new one is set before playback
  // begins.
  Mix_Volume(channel, MixVolume(volume));
  if (Mix_PlayChannel(channel, c->chunk, loop ? -1 : 0) < 0) {
    log::Error("audio: cannot play '" + clip->name() + "': " + Mix_GetError());
    return 0;
  }
  const VoiceId id = nextVoice_++;
  // Claimed only once playback has started, so a failed play leaves the channel free. Ids count up
  // and are not reused, so an old id cannot reach a later voice on the same channel.
  channelOwner_[static_cast<std::size_t>(channel)] = id;
  return id;
}

void AudioService::SetVolume(VoiceId voice, float volume) {
  if (const int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

void AudioService::Stop(VoiceId voice) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  // This is the only place a channel becomes free again. A clip that runs out by itself keeps its
  // channel until its owner calls Stop.
  channelOwner_[static_cast<std::size_t>(ch)] = 0;
}

bool AudioService::IsMixing(VoiceId voice) const {
  const int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

float AudioService::VolumeOf(VoiceId voice) const {
  const int ch = ChannelOf(voice);
  // Passing -1 reads the volume without changing it; 64 of 128 gives 0.5.
  return ch >= 0 ? static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME : 0.0f;
}

int AudioService::voicesInUse() const {
  // Counts owned channels, including those whose clip has run out but was not yet stopped.
  return static_cast<int>(std::count_if(channelOwner_.begin(), channelOwner_.end(), [](VoiceId v) { return v != 0; }));
}

}  // namespace engine
