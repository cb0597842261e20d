// Animation controller: state changes, cross-fade weights, advancing and posing the bones.
#include "engine/animation/animation_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// Plays named states on a figure: a current one and, during a cross-fade, a next one, each with
// its own clock. Play and CrossFade only set up these records; AdvanceAnimation then steps the
// clocks, raises the weight, ends a finished fade and writes the bones. Posing relies on two
// caches, the bones found per clip and the merged write order per pair of clips. The second refers
// to the first by index, so both have to be cleared together. A copy takes the states and caches
// but starts with nothing playing.
AnimationController::AnimationController(const AnimationController& other)
    : Behaviour<AnimationController>(other),
      Animated(),
      speed(other.speed),
      boundsCenter(other.boundsCenter),
      boundsRadius(other.boundsRadius),
      states_(other.states_),
      bindings_(other.bindings_),
      fadePlans_(other.fadePlans_) {}

// Until this runs, a copy's bindings still point at the original's bones. The fade plans hold only
// indices, so they need no mapping.
void AnimationController::OnCloned(const CloneMap& map) {
  // A bone outside the copied subtree stays the original's, as any reference out of it does.
  for (Binding& b : bindings_)
    for (Transform*& bone : b.bones) map.Remap(bone);
}

// Looks bones up under the scene object, so the controller must already be attached to one. Three
// states with different clips give six plans, one per direction. States sharing a clip share a
// binding, and a fade between them uses a plan from that binding to itself.
void AnimationController::BindClips() {
  std::vector<std::size_t> of;  // each state's binding, all found before any plan is made
  for (const AnimatorState& state : states_) of.push_back(BindingFor(*state.clip));
  for (std::size_t from = 0; from < of.size(); ++from)
    for (std::size_t to = 0; to < of.size(); ++to)
      if (from != to) PlanFor(of[from], of[to]);
}

int AnimationController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float stateSpeed) {
  // Refusing a null clip here lets the rest of the class dereference a state's clip unchecked.
  if (!clip || FindState(name) >= 0) {
    log::Error("animation controller: state '" + name + "' not added (" +
               (clip ? "a state of that name exists" : "no clip") + ")");
    return -1;
  }
  states_.push_back(AnimatorState{std::move(name), std::move(clip), stateSpeed});
  // OnEnable has already run without a state to start, so the first state added to an enabled
  // controller is started here.
  if (current_.state < 0 && isActiveAndEnabled()) current_ = Playing{0, 0.0f, true};
  return static_cast<int>(states_.size()) - 1;
}

int AnimationController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::shared_ptr<const AnimationClip>> AnimationController::animationClips() const {
  std::vector<std::shared_ptr<const AnimationClip>> out;
  for (const AnimatorState& s : states_)
    if (std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
  return out;
}

bool AnimationController::CheckLayer(int layer, const char* what) const {
  // -1 is accepted as well as 0, and both mean the single layer.
  if (layer == 0 || layer == -1) return true;
  log::Error(std::string(what) + " on the animation controller of '" +
             (sceneObject() ? sceneObject()->name() : std::string("?")) + "': no layer " + std::to_string(layer));
  return false;
}

int AnimationController::StateOrError(std::string_view name, const char* what) const {
  const int s = FindState(name);
  if (s < 0)
    log::Error(std::string(what) + " on the animation controller of '" +
               (sceneObject() ? sceneObject()->name() : std::string("?")) + "': no state '" + std::string(name) + "'");
  return s;
}

float AnimationController::LengthOf(int state) const {
  return state < 0 ? 0.0f : states_[static_cast<std::size_t>(state)].clip->length;
}

void AnimationController::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!CheckLayer(layer, "Play")) return;
  const int s = StateOrError(stateName, "Play");
  if (s < 0) return;
  float time = 0.0f;
  if (normalizedTime == kKeepTime) {
    // During a fade the target counts as the state being shown: playing it keeps its time, while
    // playing the source starts that at 0.
    const Playing& shown = fading_ ? next_ : current_;
    if (shown.state == s) time = shown.time;
  } else {
    // Normalised 0.5 of a 2 second clip gives 1 second. The time is stored unwrapped; Pose wraps
    // it.
    time = normalizedTime * LengthOf(s);
  }
  current_ = Playing{s, time, true};
  fading_ = false;
  weight_ = 0.0f;
}

void AnimationController::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                                    float normalizedTimeOffset) {
  if (!CheckLayer(layer, "CrossFade")) return;
  const int s = StateOrError(stateName, "CrossFade");
  if (s < 0) return;
  // With A fading into B, a request for C makes B the source at full weight and restarts the
  // weight at 0 towards C.
  if (fading_) {
    if (next_.state == s) return;
    current_ = next_;  // fade on from where the running one was heading
  } else if (current_.state == s) {
    return;
  }
  const Playing target{s, normalizedTimeOffset * LengthOf(s), true};
  // The negated test catches zero, negative and NaN durations, so fadeDuration_ is above 0
  // whenever AdvanceAnimation divides by it.
  if (current_.state < 0 || !(normalizedTransitionDuration > 0.0f)) {
    current_ = target;
    fading_ = false;
    weight_ = 0.0f;
    return;
  }
  next_ = target;
  fading_ = true;
  fadeDuration_ = normalizedTransitionDuration;
  fadeProgress_ = 0.0f;
  weight_ = 0.0f;
}

AnimatorStateInfo AnimationController::InfoOf(const Playing& p) const {
  AnimatorStateInfo info;
  if (p.state < 0) return info;
  const AnimatorState& s = states_[static_cast<std::size_t>(p.state)];
  info.name = s.name;
  info.length = s.clip->length;
  info.normalizedTime = info.length > 0.0f ? p.time / info.length : 0.0f;
  info.speed = s.speed;
  info.loop = s.clip->loop;
  return info;
}

AnimatorStateInfo AnimationController::GetCurrentAnimatorStateInfo(int layer) const {
  return CheckLayer(layer, "GetCurrentAnimatorStateInfo") ? InfoOf(current_) : AnimatorStateInfo{};
}

AnimatorStateInfo AnimationController::GetNextAnimatorStateInfo(int layer) const {
  // next_ keeps its old contents after a fade ends, so fading_ decides whether it means anything.
  return CheckLayer(layer, "GetNextAnimatorStateInfo") && fading_ ? InfoOf(next_) : AnimatorStateInfo{};
}

bool AnimationController::IsInTransition(int layer) const { return CheckLayer(layer, "IsInTransition") && fading_; }

void AnimationController::Step(Playing& p, float step, float* progressed) {
  // Leaves progressed untouched, so the first advance of a fade adds nothing and shows the source
  // at full weight.
  if (p.fresh) {
    p.fresh = false;
    return;
  }
  // Progress is measured in the clip's own length: a step of 0.1 at state speed 2 on a 1 second
  // clip gives 0.2. The absolute value lets a state playing backwards finish its fade too, and a
  // clip without length counts as played through at once.
  const float advance = step * states_[static_cast<std::size_t>(p.state)].speed;
  p.time += advance;
  if (progressed) {
    const float length = LengthOf(p.state);
    *progressed = length > 0.0f ? std::fabs(advance) / length : 1.0f;
  }
}

void AnimationController::AdvanceAnimation(float deltaTime) {
  if (states_.empty()) return;
  if (current_.state < 0) current_ = Playing{0, 0.0f, true};
  const float step = deltaTime * speed;
  Step(current_, step, nullptr);
  if (fading_) {
    float progressed = 0.0f;
    Step(next_, step, &progressed);
    fadeProgress_ += progressed;
    // With a duration of 0.25 and a 2 second clip at speed 1, the fade lasts half a second; a step
    // of 0.1 s adds 0.05 and so 0.2 of weight.
    weight_ = std::min(fadeProgress_ / fadeDuration_, 1.0f);
    if (weight_ >= 1.0f) {
      // The whole record is copied, so the target keeps its time and binding and plays on without
      // a jump.
      current_ = next_;
      fading_ = false;
      weight_ = 0.0f;
    }
  }
  // Comes after the clocks and the fade, so a figure that returns to view is posed where it would
  // have been anyway.
  if (boundsRadius > 0.0f) {
    const Mat4& m = transform().localToWorldMatrix();
    // The lengths of the first three columns are the scales along the axes. Taking the largest
    // keeps the sphere around the figure under uneven scaling: scale (1, 2, 1) turns radius 0.5
    // into 1.
    const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    if (!InView(Vec3(m * Vec4(boundsCenter, 1.0f)), boundsRadius * scale)) return;
  }
  Pose();
}

std::size_t AnimationController::BindingFor(const AnimationClip& clip) {
  // Clips are matched by address. The bone list is as long as the clip's curve list at this
  // moment, so curves added to the clip later are not driven until Rebind.
  for (std::size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].clip == &clip) return i;
  Binding b{&clip, {}};
  b.bones.reserve(clip.curves().size());
  for (const BoneCurve& c : clip.curves()) {
    SceneObject* bone = FindBone(*sceneObject(), c.path);
    if (!bone)
      log::Warning("clip '" + clip.name + "' animates '" + c.path + "', which '" + sceneObject()->name() +
                   "' does not have");
    // A missing bone still takes a slot, because the index into bones must equal the index into
    // the clip's curves.
    b.bones.push_back(bone ? &bone->transform() : nullptr);
  }
  bindings_.push_back(std::move(b));
  return bindings_.size() - 1;
}

std::size_t AnimationController::BindingOf(Playing& p) {
  // Kept as an index because bindings_ may move its elements as it grows.
  if (p.binding < 0) p.binding = static_cast<int>(BindingFor(*states_[static_cast<std::size_t>(p.state)].clip));
  return static_cast<std::size_t>(p.binding);
}

// The returned reference holds only until another plan is added or the plans are cleared.
const AnimationController::FadePlan& AnimationController::PlanFor(std::size_t from, std::size_t to) {
  for (const FadePlan& p : fadePlans_)
    if (p.from == from && p.to == to) return p;
  const Binding& ba = bindings_[from];
  const Binding& bb = bindings_[to];
  FadePlan plan{from, to, {}};
  auto boneOf = [&](const FadeStep& s) {
    return s.a >= 0 ? ba.bones[static_cast<std::size_t>(s.a)] : bb.bones[static_cast<std::size_t>(s.b)];
  };
  // The source's bones in its curve order, then the target's: a bone both drive is blended (by
  // the target's last curve on it), one only the target drives is appended.
  for (std::size_t i = 0; i < ba.bones.size(); ++i)
    if (ba.bones[i]) plan.steps.push_back({static_cast<int>(i), -1});
  // If the source drives Hips and Spine and the target Spine and Head, the steps become {0, -1},
  // {1, 0} and {-1, 1}. Bones are matched by Transform, not by path.
  for (std::size_t j = 0; j < bb.bones.size(); ++j) {
    if (!bb.bones[j]) continue;
    auto it = std::find_if(plan.steps.begin(), plan.steps.end(),
                           [&](const FadeStep& s) { return boneOf(s) == bb.bones[j]; });
    if (it == plan.steps.end()) plan.steps.push_back({-1, static_cast<int>(j)});
    else it->b = static_cast<int>(j);
  }
  fadePlans_.push_back(std::move(plan));
  return fadePlans_.back();
}

void AnimationController::Pose() {
  const AnimationClip& a = *states_[static_cast<std::size_t>(current_.state)].clip;
  const std::size_t ia = BindingOf(current_);
  const float ta = a.WrapTime(current_.time);
  if (!fading_) {
    const Binding& ba = bindings_[ia];
    // Figures showing the same clip at the same time get these poses from one evaluation.
    const std::vector<BonePose>& poses = a.Sample(ta);
    for (std::size_t i = 0; i < ba.bones.size(); ++i)
      if (ba.bones[i]) poses[i].ApplyTo(*ba.bones[i]);
    return;
  }
  const AnimationClip& b = *states_[static_cast<std::size_t>(next_.state)].clip;
  const std::size_t ib = BindingOf(next_);
  // Both looked up before either is read: a new binding may move the others.
  const Binding& ba = bindings_[ia];
  const Binding& bb = bindings_[ib];
  const float tb = b.WrapTime(next_.time);
  // Curves are evaluated one at a time here, which leaves each clip's cached sample to the figures
  // that are not fading.
  for (const FadeStep& s : PlanFor(ia, ib).steps) {
    // A side of -1 turns into a huge index, so i and j may be used only after the sign checks
    // below.
    const auto i = static_cast<std::size_t>(s.a), j = static_cast<std::size_t>(s.b);
    // A bone driven by one side alone takes that side's pose in full; the weight affects only
    // bones that both drive.
    if (s.a < 0) AnimationClip::Evaluate(b.curves()[j], tb).ApplyTo(*bb.bones[j]);
    else if (s.b < 0) AnimationClip::Evaluate(a.curves()[i], ta).ApplyTo(*ba.bones[i]);
    else
      BonePose::Blend(AnimationClip::Evaluate(a.curves()[i], ta), AnimationClip::Evaluate(b.curves()[j], tb), weight_)
          .ApplyTo(*ba.bones[i]);
  }
}

void AnimationController::OnEnable() {
  if (current_.state < 0 && !states_.empty()) current_ = Playing{0, 0.0f, true};
  JoinAnimationSystem(this, runtime());
}

void AnimationController::OnDisable() {
  LeaveAnimationSystem(this);
  // Dropping the record also drops its binding index, but bindings_ stays, so the bones need no
  // new search after enabling.
  current_ = Playing{};
  fading_ = false;
  weight_ = 0.0f;
}

}  // namespace engine
