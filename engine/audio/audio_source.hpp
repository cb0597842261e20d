// A sound emitter on a scene object: plays its clip, and one-shot clips on top of whatever plays.
//
// What plays is timed by its run's clock (Time::unscaledTime): a play lasts its clip's length
// whether or not a device mixes it, so sources behave the same with sound, under SDL's dummy
// driver and with no device at all. With a device each play is a mixer voice, whose volume
// follows `volume` from frame to frame and which is stopped when its time is up. Disabling the
// source (or its scene object) stops everything it plays. Template copies take the authored
// fields (clip, volume, loop, playOnAwake), never what plays.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_service.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class AudioClip;

class AudioSource : public Behaviour<AudioSource> {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;  // 0..1
  bool loop = false;    // the clip (not one-shots) repeats until stopped
  bool playOnAwake = false;  // plays the clip whenever the source is enabled

  // Plays the clip from its start, replacing an earlier Play (one-shots go on). A source without
  // a clip plays nothing (a warning is logged).
  void Play();
  // Plays `oneShot` once at volume x volumeScale, on top of what plays. A null clip is an error.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
  // Stops the clip and every one-shot.
  void Stop();
  // Whether the clip or a one-shot still plays.
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Voice {
    AudioService::VoiceId id;
    double end;  // engine clock; infinity while looping
    float volumeScale;
    bool main;
  };
  // What plays: never copied with the source.
  struct Voices {
    std::vector<Voice> list;
    Voices() = default;
    Voices(const Voices&) {}
    Voices& operator=(const Voices&) = delete;
  };

  void StartVoice(const std::shared_ptr<const AudioClip>& c, float volumeScale, bool main, bool looped);
  void EndVoices(bool all);

  Voices voices_;
  float appliedVolume_ = 1.0f;
};

}  // namespace engine
