// Sound: plays the spawn sound of every announced entity that carries a SpawnSoundComponent,
// through per-clip pools of copies of one model source, at most one accepted request per clip
// per 0.1 s of scene clock; and applies the three volume channels when their events arrive.
//
// The game does not schedule it; a start-up that wants it adds it with its three sources:
//
//   systems.push_back(std::make_unique<Mallow::SoundSystem>(bgm, ambient, sfxModel));
//
// The pools keep references to the copies they made, which live in the model's scene (or the
// active scene for a detached model): the system must not outlive that scene, as a stage's
// scheduler does not. A source is reused once its scene object is inactive; a SoundFXRelease on
// the model makes every copy deactivate itself when its sound has finished.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "game/frame/game_system.hpp"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Mallow {

class Entity;

// The sources of one clip.
struct SoundFXPool {
  float lastPlayedTime = 0.0f;                // scene clock at the last accepted request
  std::vector<engine::AudioSource*> sources;  // every source made for the clip, in creation order
};

class SoundSystem : public AGameSystem {
 public:
  SoundSystem(engine::AudioSource* _bgm, engine::AudioSource* _ambient, engine::AudioSource* _soundFX);

  engine::AudioSource* bgmSound;
  engine::AudioSource* ambientSound;
  engine::AudioSource* soundFXModel;
  // One pool per clip, keyed by the clip's identity.
  std::unordered_map<std::uint64_t, SoundFXPool> soundFXPools;
  float soundFXVolume = 1.0f;
  float ambientSoundVolume = 1.0f;
  float bgmSoundVolume = 1.0f;
  float minSoundFrameInterval = 0.1f;

  // Subscribes onSpawnedEntity, onChangeSoundFXVolume, onChangeBGMVolume and
  // onChangeAmbientSoundVolume, in that order.
  void SetupEvents() override;

 private:
  void OnSpawnedEntity(Entity* entity);
  // One throttled request to play `clip` at `position`.
  void PlaySoundOneShot(const std::shared_ptr<const engine::AudioClip>& clip, const engine::Vec3& position);
  void SetAudioSourceVolulme(engine::AudioSource* source, float volume);
  void OnChangedBGMVolume(float volume);
  void OnChangedSoundFXVolume(float volume);
  void OnChangeAmbientSoundVolume(float volume);

  // A copy of the model, placed where the model is, in the model's scene; null without a scene.
  engine::AudioSource* CopyModel();
  void PlayOn(engine::AudioSource* source, const std::shared_ptr<const engine::AudioClip>& clip);
};

}  // namespace Mallow
