// SoundFXRelease: deactivates a finished sound-effect source.
#include "game/services_extra/sound_fx_release.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/scene/scene_object.hpp"

namespace Mallow {

// Once armed, polls the source each update and, when it is silent or absent, disarms before
// deactivating, so a reused object waits for its next Arm.
void SoundFXRelease::Update() {
  if (!armed_) return;
  const engine::AudioSource* source = sceneObject()->GetBehaviour<engine::AudioSource>();
  if (source && source->isPlaying()) return;
  armed_ = false;
  sceneObject()->SetActive(false);
}

}  // namespace Mallow
