// An animation clip: keyframes of position, rotation and scale per bone, by the bone's path under
// the animated object, sampled at a time with linear interpolation (spherical for rotations).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class SceneObject;
class Transform;

struct VectorKey {
  float time;
  Vec3 value;
};
struct RotationKey {
  float time;
  Quat value;
};

// What the spherical interpolation from one rotation key to the next needs that does not depend
// on the time between them: the next key on the shorter arc, the angle and 1 / sin(angle), or
// `linear` for keys so close that a normalised blend is used instead.
struct RotationSpan {
  Quat to;
  float theta = 0.0f;
  float inverseSine = 0.0f;
  bool linear = true;
};

// The keys of one bone. A channel without keys leaves that part of the bone's pose alone.
struct BoneCurve {
  std::string path;  // names from the animated object down, "Hips/Spine/Head"; "" is the object itself
  std::vector<VectorKey> position;
  std::vector<RotationKey> rotation;
  std::vector<VectorKey> scale;
  // One per pair of neighbouring rotation keys, kept by the clip as keys are added, so sampling
  // a rotation costs two sines; a curve whose spans do not match its keys interpolates without.
  std::vector<RotationSpan> rotationSpans;
};

// A bone's local pose at one time, with the channels its curve has.
struct BonePose {
  Vec3 position{0.0f};
  Quat rotation = QuatIdentity();
  Vec3 scale{1.0f};
  bool hasPosition = false;
  bool hasRotation = false;
  bool hasScale = false;

  // Writes the channels this pose has to a bone; a channel the bone already has is not
  // written again, so a held pose costs the bone nothing.
  void ApplyTo(Transform& bone) const;
  // The pose between `a` (t = 0) and `b` (t = 1), channel by channel; a channel only one side has
  // is taken from that side.
  static BonePose Blend(const BonePose& a, const BonePose& b, float t);
};

class AnimationClip {
 public:
  AnimationClip(std::string name, float length, bool loop = false);

  std::string name;
  float length;  // seconds
  bool loop;     // a looping clip wraps times past its end; another holds its last pose

  // Keys are kept sorted by time; a key at a time that already has one replaces it.
  void AddPositionKey(std::string_view path, float time, const Vec3& position);
  void AddRotationKey(std::string_view path, float time, const Quat& rotation);
  void AddScaleKey(std::string_view path, float time, const Vec3& scale);

  const std::vector<BoneCurve>& curves() const { return curves_; }
  const BoneCurve* FindCurve(std::string_view path) const;

  // The clip time that `time` shows: wrapped into [0, length) when looping, else held in
  // [0, length].
  float WrapTime(float time) const;
  // A curve's pose at a clip time (already wrapped).
  static BonePose Evaluate(const BoneCurve& curve, float time);
  // Every curve's pose at a clip time (already wrapped), in curve order. The poses of the last
  // time asked for are kept, so the figures that play the clip in step (a crowd standing idle
  // since the stage began) share one evaluation a frame. Main thread only; valid until the
  // next call or key change.
  const std::vector<BonePose>& Sample(float time) const;

  // Poses every bone of `root` that the clip animates at `time` (wrapped as above). Curves whose
  // path names no bone of `root` are skipped.
  void SampleAnimation(SceneObject& root, float time) const;

 private:
  BoneCurve& CurveFor(std::string_view path);

  std::vector<BoneCurve> curves_;
  mutable std::vector<BonePose> sampled_;  // the poses at sampledTime_, when sampledValid_
  mutable float sampledTime_ = 0.0f;
  mutable bool sampledValid_ = false;
};

// The object a bone path names under `root` ("" is `root` itself), or null.
SceneObject* FindBone(SceneObject& root, std::string_view path);

}  // namespace engine
