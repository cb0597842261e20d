// Short effects at the game's moments, heard and seen: procedural sounds for a swallow, a size
// step, a purchase, a release, a hit, a clear and a loss; a white flash on fighters that trade
// blows and a poof where one dies; in the attack phase, a short queue of figure icons beside the
// hole, a row per kind, as long as the reserve its attack button shows (up to kQueueLength).
//
// It listens to the stage's event bus from the moment the stage has one and raises nothing, so
// the game's events, their order and what they do stay as they are; sounds go through the
// engine's audio (silent with SDL's dummy driver, as headless runs use). Muting is a process
// setting (the game's --mute option).
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class AudioClip;
class AudioSource;
class Material;
class Mesh;
class MeshRenderer;
}  // namespace engine
namespace Mallow {
class Entity;
class GameMain;
}  // namespace Mallow

namespace content::game {

enum class Sound { Swallow, SizeUp, Purchase, Release, Hit, Clear, Lose, Count };

class StageFeedback : public engine::Behaviour<StageFeedback> {
 public:
  const Mallow::GameMain* main = nullptr;
  engine::AudioSource* source = nullptr;
  float minInterval = 0.06f;  // seconds between two plays of one sound (releases and hits come in streams)
  static constexpr int kQueueLength = 6;  // icons per kind waiting by the hole at most

  static void SetMuted(bool muted) { muted_ = muted; }
  static bool muted() { return muted_; }

  StageFeedback() = default;
  StageFeedback(const StageFeedback& other);  // a copy starts unsubscribed, with no effects of its own

  void Start() override;
  void Update() override;

  // Sounds started so far, by kind (for tests).
  int played(Sound s) const { return played_[static_cast<int>(s)]; }
  // Icons of a kind (Mini, Medium, Big) waiting by the hole now.
  int queued(int kind) const { return queued_[static_cast<std::size_t>(kind)]; }

 private:
  void Subscribe();
  void Play(Sound s);
  void OnHit(Mallow::Entity* figure);
  void Poof(const engine::Vec3& at, float size);
  void UpdateQueue();

  struct Flash {
    const engine::SceneObject* figure = nullptr;  // its mesh renderers show the flash
    float left = 0.0f;
  };
  struct Puff {
    engine::SceneObject* object = nullptr;
    float age = 0.0f, size = 1.0f;
  };

  static inline bool muted_ = false;
  bool subscribed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the bus's handlers hold it weakly
  std::array<int, static_cast<int>(Sound::Count)> played_{};
  std::array<double, static_cast<int>(Sound::Count)> lastPlayed_{};
  std::array<Flash, 48> flashes_{};
  std::array<Puff, 16> puffs_{};
  std::size_t nextPuff_ = 0;
  std::shared_ptr<engine::Mesh> puffMesh_;
  std::shared_ptr<engine::Material> puffMaterial_;
  std::array<std::array<engine::SceneObject*, kQueueLength>, 3> queue_{};
  std::array<int, 3> queued_{};
  std::array<std::shared_ptr<engine::Material>, 3> queueMaterials_;
};

// The procedural clip of a sound, made once per process.
std::shared_ptr<const engine::AudioClip> SoundClip(Sound s);

}  // namespace content::game
