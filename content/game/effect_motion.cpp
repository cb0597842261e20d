// Rising, swelling and fading of the UI effects.
#include "content/game/effect_motion.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/text.hpp"

namespace content::stage {

// Slots of the fan, from the middle out: 0, +1, -1, +2, -2.
constexpr int kFanSlots[] = {0, 1, -1, 2, -2};

void EffectMotion::OnEnable() {
  placed_ = false;
  age_ = 0.0f;
  if (label) label->color.a = color_.a;
  if (spread > 0.0f) {
    // Alone on screen: in the middle; otherwise the next slot of the fan.
    if (live_ == 0) next_ = 0;
    offset_ = spread * static_cast<float>(kFanSlots[next_ % 5]);
    next_ = (next_ + 1) % 5;
    ++live_;
  }
}

void EffectMotion::OnDisable() {
  if (spread > 0.0f && live_ > 0) --live_;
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
  // The fan opens a little at the start, so a label does not jump sideways.
  const float fan = offset_ * std::min(1.0f, 4.0f * t);
  transform().SetPosition(start_ + engine::Vec3(fan, rise * ease - 0.3f * std::fabs(offset_) * t, 0.0f));
  transform().SetLocalScale(scale_ * (1.0f + swell * std::sin(engine::kPi * std::min(1.0f, 2.0f * t))));
  const bool collectGround = !ground || ground->activeInHierarchy();
  if (label) label->color.a = collectGround ? color_.a * (t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f) : 0.0f;
}

}  // namespace content::stage
