// Rising, swelling and fading of the UI effects.
#include "content/game/effect_motion.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/text.hpp"

namespace content::stage {

void EffectMotion::OnEnable() {
  placed_ = false;
  age_ = 0.0f;
  if (label) label->color.a = color_.a;
}

void EffectMotion::Update() {
  // The game places and scales the effect after showing it: take that as the start.
  if (!placed_) {
    placed_ = true;
    start_ = transform().position();
    scale_ = transform().localScale();
    if (label) color_ = label->color;
  }
  age_ += engine::Time::deltaTime;
  const float t = std::clamp(age_ / lifetime, 0.0f, 1.0f);
  const float ease = 1.0f - (1.0f - t) * (1.0f - t);
  transform().SetPosition(start_ + engine::Vec3(0.0f, rise * ease, 0.0f));
  transform().SetLocalScale(scale_ * (1.0f + swell * std::sin(engine::kPi * std::min(1.0f, 2.0f * t))));
  if (label) label->color.a = color_.a * (t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f);
}

}  // namespace content::stage
