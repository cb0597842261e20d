// Hands a sound-effect source back to the sound system's pool: once the one-shot that the system
// started on it has finished, it deactivates its scene object, which is what the pool looks for
// when it reuses a source. Put it on the model source's scene object; copies inherit it.
#pragma once

#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class AudioSource;
}

namespace Mallow {

class SoundFXRelease : public engine::Behaviour<SoundFXRelease> {
 public:
  SoundFXRelease() = default;
  // A copy is not armed: it has played nothing yet.
  SoundFXRelease(const SoundFXRelease& other) : engine::Behaviour<SoundFXRelease>(other) {}

  // Called by the sound system right after it played a clip on this object's source.
  void Arm() { armed_ = true; }
  bool armed() const { return armed_; }

  void Update() override;

 private:
  bool armed_ = false;
};

}  // namespace Mallow
