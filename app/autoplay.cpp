// The bot's decisions, one frame at a time, from what the screen shows.
#include "app/autoplay.hpp"

#include <cmath>
#include <limits>

#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/player/player.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/collect/upgrade_button.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/fade/fade_layer.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/level.hpp"
#include "game/frame/panels.hpp"

namespace sinkhole_app {

namespace {

using engine::PointerEvent;
using engine::Vec2;
using engine::Vec3;

constexpr int kTapPause = 12;          // frames between two taps, about a fifth of a second
constexpr int kEndPanelPause = 45;     // a moment to look at the end panel
constexpr int kRetargetFrames = 20;
constexpr float kDragPixels = 60.0f;   // how far the finger goes from its anchor
constexpr float kFitMargin = 1.05f;    // a figure fits when its girth times this is inside the hole's radius
constexpr int kStuckFrames = 40;
constexpr int kCasualReaction = 15;    // frames, a quarter of a second
constexpr float kCasualAimError = 0.35f;  // radians, either way

bool Shown(const engine::SceneBehaviour* b) { return b && b->sceneObject()->activeInHierarchy(); }

Vec2 CenterOf(engine::Button* button) {
  auto* rect = button->sceneObject()->GetBehaviour<engine::RectTransform>();
  const engine::Rect r = rect->pixelRect();
  return Vec2(r.centerX(), r.centerY());
}

bool Live(engine::Button* b) { return b && Shown(b) && b->enabled() && b->IsInteractable(); }

}  // namespace

float Autoplay::Uniform(float lo, float hi) {
  // 24 random bits, the same on every platform (the standard distributions are not).
  const float unit = static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
  return lo + (hi - lo) * unit;
}

int Autoplay::Reaction() const { return profile_ == AutoplayProfile::Casual ? kCasualReaction : 0; }

void Autoplay::Install() {
  player_.input().AddSource([this](engine::Input& input) { Step(input); });
}

void Autoplay::Press(engine::Input& input, Vec2 at, Hold what) {
  if (hold_ != Hold::None) Release(input);
  mouse_ = at;
  input.Push(PointerEvent::MouseMove(at));
  input.Push(PointerEvent::MouseDown(0, at));
  hold_ = what;
}

void Autoplay::Release(engine::Input& input) {
  if (hold_ == Hold::None) return;
  input.Push(PointerEvent::MouseUp(0, mouse_));
  hold_ = Hold::None;
  held_ = nullptr;
}

// A tap is a press now and a release in the next frame (the input keeps them a frame apart).
bool Autoplay::TapWhenReady(engine::Input& input, engine::Button* button) {
  if (wait_ > 0 || !Live(button)) return false;
  Release(input);
  const Vec2 at = CenterOf(button);
  input.Push(PointerEvent::MouseMove(at));
  input.Push(PointerEvent::MouseDown(0, at));
  input.Push(PointerEvent::MouseUp(0, at));
  mouse_ = at;
  wait_ = kTapPause + Reaction();
  return true;
}

void Autoplay::Step(engine::Input& input) {
  engine::SceneObject* root = player_.runtime().scenes().Find("GameMain");
  const Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
  // A new stage: nothing held over from the last one. The new stage's GameMain can sit at the
  // old one's address, so the upgrade panel (which opens every stage) forgets the target too.
  if (main != main_) {
    main_ = main;
    hold_ = Hold::None;
    held_ = nullptr;
    target_ = nullptr;
    wait_ = kTapPause + Reaction();
  }
  if (!main) return;
  if (wait_ > 0) --wait_;
  const Mallow::GameStat& s = main->gameStat;
  // Nothing to do while the screen is faded.
  if (Shown(main->fadeLayer)) {
    if (hold_ == Hold::Steer) Release(input);
    return;
  }
  engine::Button* end = Shown(s.gameClearUI)  ? s.gameClearUI->nextButton.get()
                        : Shown(s.gameOverUI) ? s.gameOverUI->continueButton.get()
                                              : nullptr;
  if (end) {
    if (!endShown_) {  // a moment to look at the result first
      endShown_ = true;
      Release(input);
      wait_ = kEndPanelPause + Reaction();
    }
    TapWhenReady(input, end);
    return;
  }
  endShown_ = false;
  if (Shown(s.upgradeUI)) {
    target_ = nullptr;  // a figure of the last stage, freed with its scene
    if (profile_ == AutoplayProfile::Expert) {
      // Cheapest first is not the point: a bigger hole pays most, then time, then points.
      for (UpgradeType want : {UpgradeType::Scale, UpgradeType::Timer, UpgradeType::Point})
        for (UpgradeButton* offer : s.upgradeUI->upgradeButtons)
          if (offer->upgradeType == want && TapWhenReady(input, offer->button)) return;
    } else if (profile_ == AutoplayProfile::Casual) {
      for (UpgradeButton* offer : s.upgradeUI->upgradeButtons)  // as the panel lists them
        if (TapWhenReady(input, offer->button)) return;
    }
    TapWhenReady(input, s.upgradeUI->startButton);
    return;
  }
  if (Shown(s.attackUI)) {
    Attack(input, *main);
    return;
  }
  if (s.isStarted && s.currentPhase == Mallow::GamePhase::Collect && profile_ != AutoplayProfile::Idle)
    Steer(input, *main);
}

void Autoplay::Steer(engine::Input& input, const Mallow::GameMain& main) {
  const Mallow::GameStat& s = main.gameStat;
  if (!s.holeTransform || !s.currentLevel) return;
  if (profile_ == AutoplayProfile::Casual) {
    // Now and then the finger comes off the screen for a moment.
    if (pausing_ > 0) {
      --pausing_;
      return;
    }
    if (pauseIn_ <= 0) pauseIn_ = static_cast<int>(Uniform(180.0f, 420.0f));
    if (--pauseIn_ == 0) {
      pausing_ = static_cast<int>(Uniform(20.0f, 60.0f));
      Release(input);
      return;
    }
  }
  const Vec3 hole = s.holeTransform->position();
  const float diameter = s.holeTransform->localScale().x;
  // Choose the nearest figure still standing on the ground, preferring those that fit.
  if (--retarget_ <= 0 || !target_) {
    retarget_ = kRetargetFrames;
    const void* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    std::uint32_t rank = 0;
    for (Mallow::EntityComponent* e : s.currentLevel->levelEntities) {
      engine::SceneObject* o = e->sceneObject();
      if (!o->activeInHierarchy()) continue;
      const Vec3 p = o->transform().position();
      if (p.y < hole.y - 0.2f) continue;  // already falling
      // A figure stands as an upright capsule as wide as its body: it drops when that is narrower.
      const auto* body = o->GetBehaviour<engine::CapsuleCollider>();
      const float girth = body ? body->radius() : 0.25f;
      const float d = glm::length(Vec2(p.x - hole.x, p.z - hole.z));
      const float score = d + (girth * kFitMargin < 0.5f * diameter ? 0.0f : 1000.0f);
      if (score < bestScore) {
        // When stuck, pass over the first two candidates that would win, so another is chosen.
        if (avoid_ > 0 && rank++ < 2) continue;
        bestScore = score;
        best = o;
      }
    }
    target_ = best;
  }
  if (avoid_ > 0) --avoid_;
  if (!target_) {
    Release(input);
    return;
  }
  const Vec3 p = static_cast<const engine::SceneObject*>(target_)->transform().position();
  Vec2 dir(p.x - hole.x, p.z - hole.z);
  const float len = glm::length(dir);
  if (len < 1e-3f) return;  // right over it: keep going as before
  dir /= len;
  // Screen x follows world x and screen y world z, as the joystick maps them.
  if (hold_ != Hold::Steer) {
    anchor_ = Vec2(0.5f * static_cast<float>(player_.runtime().screen().width()), 0.3f * static_cast<float>(player_.runtime().screen().height()));
    Press(input, anchor_, Hold::Steer);
    lastHole_ = hole;
    stuck_ = 0;
    return;
  }
  if (profile_ == AutoplayProfile::Casual) {
    // A new target reaches its hand a reaction later; until then it drags as before. It then
    // aims off by an error of its own for that target, and closes in on a curve.
    if (target_ != aimedAt_) {
      aimedAt_ = target_;
      aimError_ = Uniform(-kCasualAimError, kCasualAimError);
      handReach_ = Uniform(0.5f, 1.0f);
      handDelay_ = kCasualReaction;
    }
    if (handDelay_ > 0) {
      --handDelay_;
      dir = handDir_;
    } else {
      const float c = std::cos(aimError_), sn = std::sin(aimError_);
      dir = Vec2(dir.x * c - dir.y * sn, dir.x * sn + dir.y * c);
      handDir_ = dir;
    }
  }
  mouse_ = anchor_ + dir * kDragPixels * (profile_ == AutoplayProfile::Casual ? handReach_ : 1.0f);
  input.Push(PointerEvent::MouseMove(mouse_));
  // Pressed against the ground's edge or a crowd: look elsewhere for a while.
  stuck_ = glm::length(Vec2(hole.x - lastHole_.x, hole.z - lastHole_.z)) < 0.01f ? stuck_ + 1 : 0;
  lastHole_ = hole;
  if (stuck_ > kStuckFrames) {
    stuck_ = 0;
    avoid_ = 90;
    retarget_ = 0;
  }
}

void Autoplay::Attack(engine::Input& input, const Mallow::GameMain& main) {
  if (hold_ == Hold::Attack && Live(held_)) return;  // keep holding until it runs out
  if (hold_ != Hold::None) {
    Release(input);
    wait_ = kTapPause + Reaction();
    return;
  }
  if (wait_ > 0) return;
  const std::vector<AttackButton*>& buttons = main.gameStat.attackUI->attackButtons;
  auto hold = [&](AttackButton* b) {
    if (!Live(b->button)) return false;
    Press(input, CenterOf(b->button), Hold::Attack);
    held_ = b->button;
    return true;
  };
  if (profile_ == AutoplayProfile::Expert) {
    // The biggest kind first: it holds the line while the small ones arrive.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
      if (hold(*it)) return;
  } else {
    for (AttackButton* b : buttons)  // as the panel lists them
      if (hold(b)) return;
  }
}

}  // namespace sinkhole_app
