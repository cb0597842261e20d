// Audio sources: plays and one-shots timed by the engine clock, mixed when a device is open.
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
// The source's run clock.
double Now(const SceneBehaviour& b) { return static_cast<double>(b.time().unscaledTime); }
// The mixer of the source's run (the current run's while its object is detached).
AudioService* ServiceOf(const SceneBehaviour& b) {
  Runtime* rt = b.runtime();
  return rt ? rt->GetService<AudioService>() : AudioService::Current();
}
std::string OwnerName(const SceneBehaviour& b) { return b.sceneObject() ? b.sceneObject()->name() : "?"; }
}  // namespace

// The copy starts with no voices, and its applied volume matches its own `volume`, so its first
// Update has no change to push.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      appliedVolume_(other.volume) {}

AudioSource::~AudioSource() { EndVoices(true); }

void AudioSource::StartVoice(const std::shared_ptr<const AudioClip>& c, float volumeScale, bool main, bool looped) {
  AudioService* service = ServiceOf(*this);
  // Id 0 (no service, no device or no free channel) is still recorded below, so the play lasts its
  // full time unheard.
  const AudioService::VoiceId id = service ? service->Start(c, volume * volumeScale, looped) : 0;
  // A 2.5 s clip started at 10.0 ends at 12.5. Infinity keeps a looping voice from expiring, so
  // only an explicit stop ends it.
  const double end = looped ? std::numeric_limits<double>::infinity() : Now(*this) + c->length();
  voices_.list.push_back(Voice{id, end, volumeScale, main});
  appliedVolume_ = volume;
}

void AudioSource::Play() {
  if (!clip) {
    log::Warning("AudioSource.Play on '" + OwnerName(*this) + "' without a clip");
    return;
  }
  AudioService* service = ServiceOf(*this);
  auto& list = voices_.list;
  // The old main voice is stopped before the new one starts, which frees its channel for reuse. At
  // most one main voice is in the list at a time.
  for (const Voice& v : list)
    if (v.main && service) service->Stop(v.id);
  list.erase(std::remove_if(list.begin(), list.end(), [](const Voice& v) { return v.main; }), list.end());
  StartVoice(clip, 1.0f, true, loop);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    log::Error("AudioSource.PlayOneShot on '" + OwnerName(*this) + "' with no clip");
    return;
  }
  StartVoice(oneShot, volumeScale, false, false);
}

void AudioSource::Stop() { EndVoices(true); }

bool AudioSource::isPlaying() const {
  const double now = Now(*this);
  // Asks the clock and not the mixer, so the answer is the same without a device.
  return std::any_of(voices_.list.begin(), voices_.list.end(), [now](const Voice& v) { return now < v.end; });
}

// With `all` false, drops only voices whose end time has been reached; with it true, drops looping
// ones too.
void AudioSource::EndVoices(bool all) {
  auto& list = voices_.list;
  if (list.empty()) return;
  AudioService* service = ServiceOf(*this);
  const double now = Now(*this);
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Voice& v) {
                              if (!all && now < v.end) return false;
                              // Needed even when the mixer has already finished the clip, since
                              // the service holds the channel until told to stop. Voice 0 is
                              // ignored there.
                              if (service) service->Stop(v.id);
                              return true;
                            }),
             list.end());
}

void AudioSource::OnEnable() {
  // Checking the clip here avoids the warning Play logs without one.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { EndVoices(true); }

void AudioSource::Update() {
  // Expired voices go first, so the volume loop below touches only those still playing.
  EndVoices(false);
  if (volume != appliedVolume_) {
    appliedVolume_ = volume;
    // Each voice keeps its own scale: with `volume` at 0.5, a one-shot started at 0.4 is mixed at
    // 0.2.
    if (AudioService* service = ServiceOf(*this))
      for (const Voice& v : voices_.list) service->SetVolume(v.id, volume * v.volumeScale);
  }
}

}  // namespace engine
