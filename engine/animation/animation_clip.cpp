// Clip keys, their interpolation and sampling a clip onto a figure.
#include "engine/animation/animation_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {

// Holds each bone's keys in time order and turns them into local poses. Adding a key finds or
// creates the curve for its path, inserts the key and marks the cached sample stale; a rotation
// key also rebuilds that curve's spans. Sampling brackets the time between two keys, interpolates,
// and returns a pose whose flags name the channels the curve has. Evaluate and Sample expect a
// time already put through WrapTime, while SampleAnimation wraps it and finds the bones itself.
template <class Key, class V>
void InsertKey(std::vector<Key>& keys, float time, const V& value) {
  auto it = std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, float t) { return k.time < t; });
  // The comparison is exact, so only an identical time replaces a key. Times in a channel
  // therefore stay distinct, which Bracket's division relies on.
  if (it != keys.end() && it->time == time) it->value = value;
  else keys.insert(it, Key{time, value});
}

// The two keys around `time` and the fraction between them; both the same key outside the range.
template <class Key>
void Bracket(const std::vector<Key>& keys, float time, const Key*& a, const Key*& b, float& t) {
  // Needs at least one key; Evaluate checks for that. The two early returns leave only times
  // strictly inside the range, so the search below has a key on both sides.
  if (time <= keys.front().time) {
    a = b = &keys.front();
    t = 0.0f;
    return;
  }
  if (time >= keys.back().time) {
    a = b = &keys.back();
    t = 0.0f;
    return;
  }
  auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const Key& k) { return v < k.time; });
  b = &*hi;
  a = &*(hi - 1);
  // With keys at 0, 2 and 6 and time 3, hi is the key at 6, a the one at 2, and t = (3 - 2) / (6 -
  // 2) = 0.25.
  t = (time - a->time) / (b->time - a->time);
}

Vec3 SampleVector(const std::vector<VectorKey>& keys, float time) {
  const VectorKey *a, *b;
  float t;
  Bracket(keys, time, a, b, t);
  return glm::mix(a->value, b->value, t);
}

// The part of the spherical interpolation from a to b that does not depend on t.
RotationSpan SpanOf(const Quat& a, Quat b) {
  float c = glm::dot(a, b);
  // q and -q are the same rotation, so flipping one end changes the path taken but not the
  // rotation reached.
  if (c < 0.0f) {  // the shorter arc
    b = -b;
    c = -c;
  }
  RotationSpan span;
  span.to = b;
  // Near c = 1 the sine goes to 0 and its inverse would blow up. This test also keeps a dot
  // product rounded above 1 away from acos.
  span.linear = c > 0.9995f;
  if (!span.linear) {
    span.theta = std::acos(c);
    // sin(theta) from cos(theta), which saves one of glm::slerp's four transcendental calls.
    span.inverseSine = 1.0f / std::sqrt(1.0f - c * c);
  }
  return span;
}

Quat Slerp(const Quat& a, const RotationSpan& span, float t) {
  // A straight blend of two unit quaternions comes out shorter than 1, hence the normalising.
  if (span.linear) return glm::normalize(a * (1.0f - t) + span.to * t);
  return a * (std::sin((1.0f - t) * span.theta) * span.inverseSine) +
         span.to * (std::sin(t * span.theta) * span.inverseSine);
}

// Spherical interpolation along the shorter arc.
Quat Slerp(const Quat& a, const Quat& b, float t) { return Slerp(a, SpanOf(a, b), t); }

Quat SampleRotation(const BoneCurve& curve, float time) {
  const std::vector<RotationKey>& keys = curve.rotation;
  const RotationKey *a, *b;
  float t;
  Bracket(keys, time, a, b, t);
  // Also needed for the index below: at or past the last key a is that last key, which has no span
  // after it.
  if (t == 0.0f) return a->value;
  if (curve.rotationSpans.size() + 1 == keys.size())
    return Slerp(a->value, curve.rotationSpans[static_cast<std::size_t>(a - keys.data())], t);
  return Slerp(a->value, b->value, t);
}

}  // namespace

void BonePose::ApplyTo(Transform& bone) const {
  const bool movePosition = hasPosition && bone.localPosition() != position;
  const bool turn = hasRotation && bone.localRotation() != rotation;
  if (movePosition && turn) bone.SetLocalPositionAndRotation(position, rotation);
  else if (movePosition) bone.SetLocalPosition(position);
  else if (turn) bone.SetLocalRotation(rotation);
  if (hasScale && bone.localScale() != scale) bone.SetLocalScale(scale);
}

BonePose BonePose::Blend(const BonePose& a, const BonePose& b, float t) {
  BonePose out;
  out.hasPosition = a.hasPosition || b.hasPosition;
  out.hasRotation = a.hasRotation || b.hasRotation;
  out.hasScale = a.hasScale || b.hasScale;
  out.position = a.hasPosition && b.hasPosition ? glm::mix(a.position, b.position, t)
                                                : (a.hasPosition ? a.position : b.position);
  out.rotation = a.hasRotation && b.hasRotation ? Slerp(a.rotation, b.rotation, t)
                                                : (a.hasRotation ? a.rotation : b.rotation);
  out.scale = a.hasScale && b.hasScale ? glm::mix(a.scale, b.scale, t) : (a.hasScale ? a.scale : b.scale);
  return out;
}

AnimationClip::AnimationClip(std::string name_, float length_, bool loop_)
    : name(std::move(name_)), length(length_), loop(loop_) {}

BoneCurve& AnimationClip::CurveFor(std::string_view path) {
  for (BoneCurve& c : curves_)
    if (c.path == path) return c;
  // May move the other curves, so a reference from an earlier call does not outlive this one.
  curves_.push_back(BoneCurve{std::string(path), {}, {}, {}, {}});
  return curves_.back();
}

void AnimationClip::AddPositionKey(std::string_view path, float time, const Vec3& position) {
  sampledValid_ = false;
  InsertKey(CurveFor(path).position, time, position);
}
void AnimationClip::AddRotationKey(std::string_view path, float time, const Quat& rotation) {
  sampledValid_ = false;
  BoneCurve& curve = CurveFor(path);
  // SpanOf reads the dot product as a cosine, which holds only for unit quaternions.
  InsertKey(curve.rotation, time, glm::normalize(rotation));
  // An inserted key changes the spans on both sides of it, so the list is rebuilt whole: four keys
  // give three spans, a single key none.
  curve.rotationSpans.clear();
  for (std::size_t k = 0; k + 1 < curve.rotation.size(); ++k)
    curve.rotationSpans.push_back(SpanOf(curve.rotation[k].value, curve.rotation[k + 1].value));
}
void AnimationClip::AddScaleKey(std::string_view path, float time, const Vec3& scale) {
  sampledValid_ = false;
  InsertKey(CurveFor(path).scale, time, scale);
}

const BoneCurve* AnimationClip::FindCurve(std::string_view path) const {
  for (const BoneCurve& c : curves_)
    if (c.path == path) return &c;
  return nullptr;
}

float AnimationClip::WrapTime(float time) const {
  // Written as a negation so that a NaN length also ends here, along with zero, before fmod
  // divides by it.
  if (!(length > 0.0f)) return 0.0f;
  if (loop) {
    const float t = std::fmod(time, length);
    // fmod keeps the sign of the time: with length 2, -0.5 stays -0.5 and becomes 1.5 here.
    return t < 0.0f ? t + length : t;
  }
  return std::clamp(time, 0.0f, length);
}

BonePose AnimationClip::Evaluate(const BoneCurve& curve, float time) {
  BonePose pose;
  if ((pose.hasPosition = !curve.position.empty())) pose.position = SampleVector(curve.position, time);
  if ((pose.hasRotation = !curve.rotation.empty())) pose.rotation = SampleRotation(curve, time);
  if ((pose.hasScale = !curve.scale.empty())) pose.scale = SampleVector(curve.scale, time);
  return pose;
}

const std::vector<BonePose>& AnimationClip::Sample(float time) const {
  // Only one time is remembered, so callers alternating between two times evaluate every curve on
  // each call.
  if (sampledValid_ && sampledTime_ == time && sampled_.size() == curves_.size()) return sampled_;
  sampled_.resize(curves_.size());
  for (std::size_t i = 0; i < curves_.size(); ++i) sampled_[i] = Evaluate(curves_[i], time);
  sampledTime_ = time;
  sampledValid_ = true;
  return sampled_;
}

void AnimationClip::SampleAnimation(SceneObject& root, float time) const {
  const float t = WrapTime(time);
  // Evaluates curve by curve without Sample, so the poses cached there stay as they are.
  for (const BoneCurve& c : curves_)
    if (SceneObject* bone = FindBone(root, c.path)) Evaluate(c, t).ApplyTo(bone->transform());
}

SceneObject* FindBone(SceneObject& root, std::string_view path) {
  return path.empty() ? &root : root.Find(path);
}

}  // namespace engine
