// SoundSystem: spawn sounds through throttled per-clip source pools, and the volume channels.
#include "game/services_extra/sound_system.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"
#include "game/services_extra/sound_fx_release.hpp"
#include "game/services_extra/spawn_sound_component.hpp"

namespace Mallow {

// Plays spawn sounds from pools that grow on demand and never shrink. An announced entity's clip
// goes to PlaySoundOneShot, which finds the pool by clip id, drops requests that come too soon,
// then takes the first inactive source or clones one with CopyModel, and PlayOn starts it. Music
// and ambient volumes reach their sources at once, while the effect volume is stored and applied
// when a source next plays. Each of the three sources may be null, which silences that channel
// only.
SoundSystem::SoundSystem(engine::AudioSource* _bgm, engine::AudioSource* _ambient, engine::AudioSource* _soundFX)
    : bgmSound(_bgm), ambientSound(_ambient), soundFXModel(_soundFX) {}

void SoundSystem::SetupEvents() {
  Subscribe(gameEvent->onSpawnedEntity, [this](Entity* e) { OnSpawnedEntity(e); });
  Subscribe(gameEvent->onChangeSoundFXVolume, [this](float v) { OnChangedSoundFXVolume(v); });
  Subscribe(gameEvent->onChangeBGMVolume, [this](float v) { OnChangedBGMVolume(v); });
  Subscribe(gameEvent->onChangeAmbientSoundVolume, [this](float v) { OnChangeAmbientSoundVolume(v); });
}

void SoundSystem::OnSpawnedEntity(Entity* entity) {
  const SpawnSoundComponent* sound = entity->GetComponent<SpawnSoundComponent>();
  // A component without a clip has nothing to play: no pool is made for it.
  if (!sound || !sound->spawnSound) return;
  PlaySoundOneShot(sound->spawnSound, entity->transform->position());
}

void SoundSystem::PlaySoundOneShot(const std::shared_ptr<const engine::AudioClip>& clip,
                                   const engine::Vec3& position) {
  if (!soundFXModel) return;
  const std::uint64_t key = clip->id();
  const float now = soundFXModel->time().timeSinceSceneLoad;
  auto found = soundFXPools.find(key);
  if (found == soundFXPools.end()) {
    // The first request makes the pool and its first source, and plays on it as a new source
    // made for a later request would be: the first spawn of a kind is heard too.
    engine::AudioSource* source = CopyModel();
    // Leaves before the pool entry is created, so a failed copy leaves no empty pool and the next
    // request tries again as the first.
    if (!source) return;
    SoundFXPool& pool = soundFXPools[key];
    source->volume = soundFXVolume;
    pool.sources.push_back(source);
    pool.lastPlayedTime = now;
    source->transform().SetPosition(position);
    PlayOn(source, clip);
    return;
  }
  SoundFXPool& pool = found->second;
  // Dropped requests do not move lastPlayedTime, so a steady stream is thinned out rather than
  // silenced: after a sound at 2.00 s, a request at 2.05 is dropped and one at 2.12 plays.
  if (now - pool.lastPlayedTime < minSoundFrameInterval) return;
  pool.lastPlayedTime = now;

  const std::size_t count = pool.sources.size();
  for (std::size_t i = 0; i < count; ++i) {
    engine::AudioSource* source = pool.sources[i];
    // An active object is still in use, so its source is passed over and its sound is not cut
    // short.
    if (source->sceneObject()->activeSelf()) continue;
    source->volume = soundFXVolume;
    // Activating also marks the source as taken for the requests that follow.
    source->sceneObject()->SetActive(true);
    source->transform().SetPosition(position);
    PlayOn(source, clip);
    return;
  }
  // Every source is busy, so the pool grows by one; its size follows the largest number of
  // overlapping sounds of this clip.
  engine::AudioSource* source = CopyModel();
  if (!source) return;
  source->transform().SetPosition(position);
  source->volume = soundFXVolume;
  PlayOn(source, clip);
  pool.sources.push_back(source);
}

// Arming is what lets the source free itself later. Without a SoundFXRelease on the copy, nothing
// in this class deactivates it, and later requests make further copies.
void SoundSystem::PlayOn(engine::AudioSource* source, const std::shared_ptr<const engine::AudioClip>& clip) {
  source->PlayOneShot(clip);
  if (auto* release = source->sceneObject()->GetBehaviour<SoundFXRelease>()) release->Arm();
}

engine::AudioSource* SoundSystem::CopyModel() {
  const engine::SceneObject& model = *soundFXModel->sceneObject();
  engine::Scene* scene = model.scene();
  if (!scene) {
    scene = runtime ? runtime->scenes().activeScene() : nullptr;
  }
  if (!scene) return nullptr;
  engine::CloneMap map;
  std::unique_ptr<engine::SceneObject> copy = engine::SceneObject::Clone(model, &map);
  // The clone map leads from the model's source to its counterpart inside the copy, so the right
  // one is found even if the object holds several.
  engine::AudioSource* source = map.Map(soundFXModel);
  // The scene takes ownership here; the pools hold plain pointers and delete nothing.
  engine::SceneObject* placed = scene->Adopt(std::move(copy));
  placed->transform().SetPositionAndRotation(model.transform().position(), model.transform().rotation());
  return source;
}

void SoundSystem::SetAudioSourceVolulme(engine::AudioSource* source, float volume) { source->volume = volume; }

// The value is kept even without a source; only the call on the source depends on one.
void SoundSystem::OnChangedBGMVolume(float volume) {
  bgmSoundVolume = volume;
  if (bgmSound) SetAudioSourceVolulme(bgmSound, volume);
}

// Effects already playing keep their old volume, since each source takes this value just as it is
// started.
void SoundSystem::OnChangedSoundFXVolume(float volume) { soundFXVolume = volume; }

void SoundSystem::OnChangeAmbientSoundVolume(float volume) {
  ambientSoundVolume = volume;
  if (ambientSound) SetAudioSourceVolulme(ambientSound, volume);
}

}  // namespace Mallow
