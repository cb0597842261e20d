// Sounds, flashes and poofs at the game's moments.
#include "content/game/stage_feedback.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "content/game/figure_model.hpp"
#include "content/game/low_poly_meshes.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/battle/character_component.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/master_system.hpp"

namespace content::game {

namespace {

constexpr int kRate = 22050;
const int kColorId = engine::Shader::PropertyToID("_Color");
const engine::Vec4 kFlashColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kFlashSeconds = 0.09f;
constexpr float kPuffSeconds = 0.35f;

// A note (or a sweep from `f0` to `f1` Hz) of `seconds`, a soft attack and a decay, added into
// `out` from `at` seconds on.
void AddNote(std::vector<float>& out, float at, float seconds, float f0, float f1, float amplitude, float decay) {
  const int start = static_cast<int>(at * kRate), n = static_cast<int>(seconds * kRate);
  if (out.size() < static_cast<std::size_t>(start + n)) out.resize(static_cast<std::size_t>(start + n), 0.0f);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float f = f0 + (f1 - f0) * (t / seconds);
    phase += 2.0 * engine::kPi * f / kRate;
    const float envelope = std::min(1.0f, t / 0.004f) * std::exp(-decay * t) * std::min(1.0f, (seconds - t) / 0.01f);
    out[static_cast<std::size_t>(start + i)] += amplitude * envelope * static_cast<float>(std::sin(phase));
  }
}

// A burst of noise (a fixed generator, so every run makes the same clip).
void AddNoise(std::vector<float>& out, float seconds, float amplitude, float decay) {
  const int n = static_cast<int>(seconds * kRate);
  if (out.size() < static_cast<std::size_t>(n)) out.resize(static_cast<std::size_t>(n), 0.0f);
  std::uint32_t x = 0x9e3779b9u;
  float low = 0.0f;
  for (int i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    const float white = static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
    low += 0.35f * (white - low);  // a little darker than white noise
    out[static_cast<std::size_t>(i)] += amplitude * low * std::exp(-decay * static_cast<float>(i) / kRate);
  }
}

std::shared_ptr<const engine::AudioClip> Make(const char* name, const std::vector<float>& wave) {
  std::vector<std::int16_t> samples(wave.size());
  for (std::size_t i = 0; i < wave.size(); ++i)
    samples[i] = static_cast<std::int16_t>(std::clamp(wave[i], -1.0f, 1.0f) * 32000.0f);
  return engine::AudioClip::FromSamples(name, std::move(samples), 1, kRate);
}

std::shared_ptr<const engine::AudioClip> Build(Sound s) {
  std::vector<float> w;
  switch (s) {
    case Sound::Swallow:  // a falling "bloop"
      AddNote(w, 0.0f, 0.14f, 620.0f, 180.0f, 0.5f, 14.0f);
      return Make("swallow", w);
    case Sound::SizeUp:  // three rising notes
      for (int i = 0; i < 3; ++i) {
        const auto pitch = static_cast<float>(523.3f * std::pow(1.26f, i));  // pow(float, int) is a double
        AddNote(w, 0.07f * static_cast<float>(i), 0.16f, pitch, pitch, 0.35f, 9.0f);
      }
      return Make("sizeup", w);
    case Sound::Purchase:  // a bright two-tone ding
      AddNote(w, 0.0f, 0.22f, 1318.5f, 1318.5f, 0.3f, 12.0f);
      AddNote(w, 0.05f, 0.22f, 1760.0f, 1760.0f, 0.25f, 12.0f);
      return Make("purchase", w);
    case Sound::Release:  // a short rising pop
      AddNote(w, 0.0f, 0.06f, 280.0f, 560.0f, 0.4f, 30.0f);
      return Make("release", w);
    case Sound::Hit:  // a dull thump
      AddNoise(w, 0.06f, 0.6f, 60.0f);
      AddNote(w, 0.0f, 0.06f, 160.0f, 90.0f, 0.4f, 40.0f);
      return Make("hit", w);
    case Sound::Clear:  // a major arpeggio up
      for (int i = 0; i < 4; ++i) AddNote(w, 0.1f * static_cast<float>(i), 0.3f, 523.3f * std::pow(2.0f, (i == 1 ? 4 : i == 2 ? 7 : i == 3 ? 12 : 0) / 12.0f), 523.3f * std::pow(2.0f, (i == 1 ? 4 : i == 2 ? 7 : i == 3 ? 12 : 0) / 12.0f), 0.3f, 5.0f);
      return Make("clear", w);
    case Sound::Lose:  // falling minor steps
      for (int i = 0; i < 3; ++i) AddNote(w, 0.16f * static_cast<float>(i), 0.3f, 392.0f * std::pow(2.0f, -(i == 1 ? 3 : i == 2 ? 7 : 0) / 12.0f), 392.0f * std::pow(2.0f, -(i == 1 ? 3 : i == 2 ? 7 : 0) / 12.0f), 0.3f, 5.0f);
      return Make("lose", w);
    case Sound::Count: break;
  }
  return nullptr;
}

// Sets `block` on every mesh renderer of the figure's subtree, inactive parts included. A walk
// rather than a list kept per figure: a hit allocates nothing, however many figures are hit.
void SetPartsBlock(const engine::SceneObject& part, const engine::MaterialPropertyBlock& block) {
  for (const auto& b : part.behaviours())
    if (auto* r = dynamic_cast<engine::MeshRenderer*>(b.get())) r->SetPropertyBlock(block);
  for (const auto& child : part.children()) SetPartsBlock(*child, block);
}

// Two fighters of opposite sides: what the damage rules take as an exchange of blows.
bool TradeBlows(const Mallow::Entity* a, const Mallow::Entity* b) {
  const auto* x = a ? a->GetComponent<CharacterComponent>() : nullptr;
  const auto* y = b ? b->GetComponent<CharacterComponent>() : nullptr;
  return x && y && x->isPlayer != y->isPlayer;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> SoundClip(Sound s) {
  static const std::array<std::shared_ptr<const engine::AudioClip>, static_cast<int>(Sound::Count)> clips = [] {
    std::array<std::shared_ptr<const engine::AudioClip>, static_cast<int>(Sound::Count)> c;
    for (int i = 0; i < static_cast<int>(Sound::Count); ++i) c[static_cast<std::size_t>(i)] = Build(static_cast<Sound>(i));
    return c;
  }();
  return clips[static_cast<std::size_t>(s)];
}

StageFeedback::StageFeedback(const StageFeedback& other)
    : engine::Behaviour<StageFeedback>(other), main(other.main), source(other.source), minInterval(other.minInterval) {}

void StageFeedback::Start() {
  // The effects' sounds are made once per run, here rather than at the first one played (a
  // frame of the game).
  (void)SoundClip(Sound{});
  puffMesh_ = MakeGem(0.5f, 6, 4);
  puffMaterial_ = std::make_shared<engine::Material>("Lit", engine::Vec4(0.95f, 0.95f, 0.92f, 1.0f));
  for (Puff& p : puffs_) {
    p.object = sceneObject()->AddChild("Poof");
    p.object->AddBehaviour<engine::MeshFilter>(puffMesh_);
    p.object->AddBehaviour<engine::MeshRenderer>()->SetSharedMaterial(puffMaterial_.get());
    p.object->SetActive(false);
    p.age = kPuffSeconds;
  }
  for (std::size_t k = 0; k < queue_.size(); ++k) {
    queueMaterials_[k] = std::make_shared<engine::Material>("Lit", kPlayerColors[k]);
    for (engine::SceneObject*& o : queue_[k]) {
      o = sceneObject()->AddChild("Waiting");
      o->AddBehaviour<engine::MeshFilter>(puffMesh_);
      o->AddBehaviour<engine::MeshRenderer>()->SetSharedMaterial(queueMaterials_[k].get());
      o->SetActive(false);
    }
  }
}

void StageFeedback::UpdateQueue() {
  const Mallow::GameStat* s = main ? &main->gameStat : nullptr;
  const bool attack = s && s->currentPhase == Mallow::GamePhase::Attack && s->attackUI && s->holeComponent &&
                      s->holeComponent->owner && s->holeComponent->owner->transform;
  for (std::size_t k = 0; k < queue_.size(); ++k) {
    int count = 0;
    if (attack && k < s->attackUI->attackButtons.size()) {
      const AttackButton* b = s->attackUI->attackButtons[k];
      if (b && b->countText) {
        const std::string& t = b->countText->text;
        std::from_chars(t.data(), t.data() + t.size(), count);
      }
    }
    count = std::clamp(count, 0, kQueueLength);
    if (count == queued_[k] && !attack) continue;
    queued_[k] = count;
    if (!attack) {
      for (engine::SceneObject* o : queue_[k])
        if (o) o->SetActive(false);
      continue;
    }
    // A row per kind to the hole's right, the first in line at the rim; Minis nearest the camera.
    const engine::Vec3 hole = s->holeComponent->owner->transform->position();
    const float r = s->holeComponent->radius, size = 0.55f + 0.2f * static_cast<float>(k);
    for (int i = 0; i < kQueueLength; ++i) {
      engine::SceneObject* o = queue_[k][static_cast<std::size_t>(i)];
      if (!o) continue;
      const bool shown = i < count;
      if (o->activeSelf() != shown) o->SetActive(shown);
      if (!shown) continue;
      const float bob = 0.08f * std::sin(6.0f * static_cast<float>(time().unscaledTime) + 0.9f * static_cast<float>(i + 2 * k));
      o->transform().SetPosition(hole + engine::Vec3(r + 0.6f + 0.85f * static_cast<float>(i), 0.35f * size + bob,
                                                     0.9f * (static_cast<float>(k) - 1.0f)));
      o->transform().SetLocalScale(engine::Vec3(size));
    }
  }
}

void StageFeedback::Subscribe() {
  if (subscribed_ || !main || !main->masterSystem || !main->masterSystem->gameEvent()) return;
  subscribed_ = true;
  Mallow::GameEvent& bus = *main->masterSystem->gameEvent();
  const std::weak_ptr<bool> alive = alive_;
  const auto when = [alive](auto f) {
    return [alive, f](auto&&... args) {
      if (!alive.expired()) f(args...);
    };
  };
  bus.onFallItemReceived += when([this](FallItemComponent*) { Play(Sound::Swallow); });
  // A size bought in the panel is a purchase; one grown into while playing, a size step.
  bus.onHoleScaleLevelUp += when([this] { Play(main->gameStat.isStarted ? Sound::SizeUp : Sound::Purchase); });
  bus.onHoleTimerLevelUp += when([this] { Play(Sound::Purchase); });
  bus.onHolePointLevelUp += when([this] { Play(Sound::Purchase); });
  bus.onLostPoint += when([this](int) { Play(Sound::Release); });
  bus.onAttackHitted += when([this](Mallow::Entity* attacker, Mallow::Entity* enemy) {
    // Every contact between two figures is reported; only one between the two sides is a blow
    // (a crowd of one side standing packed, the enemies as they are placed, trades nothing).
    if (!TradeBlows(attacker, enemy)) return;
    Play(Sound::Hit);
    OnHit(attacker);
    OnHit(enemy);
  });
  bus.onGameCleared += when([this] { Play(Sound::Clear); });
  bus.onGameOvered += when([this] { Play(Sound::Lose); });
}

void StageFeedback::Play(Sound s) {
  const int i = static_cast<int>(s);
  const double now = time().unscaledTime;
  if (played_[i] > 0 && now - lastPlayed_[i] < minInterval) return;
  if (muted_ || !source) return;
  lastPlayed_[i] = now;
  ++played_[i];
  source->PlayOneShot(SoundClip(s));
}

void StageFeedback::OnHit(Mallow::Entity* figure) {
  if (!figure || !figure->gameObject) return;
  const engine::SceneObject* object = figure->gameObject;
  for (Flash& f : flashes_)
    if (f.left <= 0.0f || f.figure == object) {
      f.figure = object;
      f.left = kFlashSeconds;
      break;
    }
  engine::MaterialPropertyBlock block;
  block.SetColor(kColorId, kFlashColor);
  SetPartsBlock(*object, block);
  const auto* c = figure->GetComponent<CharacterComponent>();
  if (c && c->isDeath && figure->transform) Poof(figure->transform->position(), figure->transform->localScale().y);
}

void StageFeedback::Poof(const engine::Vec3& at, float size) {
  Puff& p = puffs_[nextPuff_];
  nextPuff_ = (nextPuff_ + 1) % puffs_.size();
  if (!p.object) return;
  p.age = 0.0f;
  p.size = std::max(1.0f, size);
  p.object->transform().SetPosition(at + engine::Vec3(0.0f, 0.5f, 0.0f));
  p.object->SetActive(true);
}

void StageFeedback::Update() {
  Subscribe();
  UpdateQueue();
  const float dt = time().deltaTime;
  const engine::MaterialPropertyBlock none;
  for (Flash& f : flashes_) {
    if (f.left <= 0.0f) continue;
    f.left -= dt;
    if (f.left <= 0.0f && f.figure) SetPartsBlock(*f.figure, none);
  }
  for (Puff& p : puffs_) {
    if (p.age >= kPuffSeconds || !p.object) continue;
    p.age += dt;
    const float t = std::min(1.0f, p.age / kPuffSeconds);
    // Swells fast, then sinks away.
    const float s = p.size * (t < 0.3f ? 0.4f + 2.0f * t : 1.0f - (t - 0.3f) / 0.7f);
    p.object->transform().SetLocalScale(engine::Vec3(std::max(0.0f, s)));
    if (t >= 1.0f) p.object->SetActive(false);
  }
}

}  // namespace content::game
