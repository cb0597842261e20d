// Rising, swelling and fading of the UI effects.
#include "content/game/effect_motion.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/core/screen.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/text.hpp"

namespace content::game {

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
    if (above && above->sceneObject()->activeInHierarchy()) {
      const engine::Rect r = const_cast<engine::RectTransform*>(above)->pixelRect();
      const float margin = 90.0f * static_cast<float>(screen().height()) / 1920.0f;
      if (r.Contains(start_.x, start_.y)) start_.y = r.yMax() + margin;
    }
  }
  age_ += time().deltaTime;
  const float t = std::clamp(age_ / lifetime, 0.0f, 1.0f);
  const float ease = 1.0f - (1.0f - t) * (1.0f - t);
  // The fan opens a little at the start, so a label does not jump sideways.
  const float fan = offset_ * std::min(1.0f, 4.0f * t);
  transform().SetPosition(start_ + engine::Vec3(fan, rise * ease - 0.3f * std::fabs(offset_) * t, 0.0f));
  transform().SetLocalScale(scale_ * (1.0f + swell * std::sin(engine::kPi * std::min(1.0f, 2.0f * t))));
  const bool collectGround = !ground || ground->activeInHierarchy();
  const float alpha = collectGround ? (t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f) : 0.0f;
  if (label) label->color.a = color_.a * alpha;
  // The sparks fly out fast and slow down, shrinking, gone by two thirds of the lifetime.
  const float out = 1.0f - (1.0f - std::min(1.0f, 1.5f * t)) * (1.0f - std::min(1.0f, 1.5f * t));
  for (std::size_t i = 0; i < sparks.size(); ++i) {
    engine::Image* spark = sparks[i];
    const float a = 2.0f * engine::kPi * (static_cast<float>(i) + 0.25f) / static_cast<float>(sparks.size());
    const float far = burst * (i % 2 == 0 ? 1.0f : 0.7f);
    spark->transform().SetLocalPosition(engine::Vec3(std::cos(a) * far * out, std::sin(a) * far * out, 0.0f));
    spark->transform().SetLocalScale(engine::Vec3(std::max(0.0f, 1.0f - out)));
    spark->color.a = collectGround && out < 1.0f ? 1.0f : 0.0f;
  }
}

}  // namespace content::game
