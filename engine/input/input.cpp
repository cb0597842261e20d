// The input service's per-frame update: queued pointer events applied to touches and buttons.
#include "engine/input/input.hpp"

#include <algorithm>

#include "engine/scene/frame_loop.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

Input::Input(Runtime& runtime) : runtime_(&runtime) { runtime_->SetService<Input>(this); }

Input::~Input() {
  if (runtime_->GetService<Input>() == this) runtime_->SetService<Input>(nullptr);
}

Input* Input::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->GetService<Input>() : nullptr;
}

static bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }

bool Input::GetMouseButtonDown(int button) const {
  return ValidButton(button) && down_[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButton(int button) const {
  return ValidButton(button) && held_[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) const {
  return ValidButton(button) && up_[static_cast<std::size_t>(button)];
}

void Input::SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  drawable_ = Vec2(static_cast<float>(std::max(drawableWidth, 1)),
                   static_cast<float>(std::max(drawableHeight, 1)));
  windowScale_ = Vec2(drawable_.x / static_cast<float>(std::max(windowWidth, 1)),
                      drawable_.y / static_cast<float>(std::max(windowHeight, 1)));
}

Vec2 Input::WindowToPixels(float x, float y) const {
  // Window rows count down from the top; ours count up from the bottom row (row 0).
  return Vec2(x * windowScale_.x, drawable_.y - 1.0f - y * windowScale_.y);
}

void Input::Install(FrameLoop& loop) {
  loop.AddHook(FrameStage::Input, [this](float deltaTime) { Update(deltaTime); });
}

void Input::Update(float deltaTime) {
  clock_ += deltaTime;
  for (const Source& s : sources_) s(*this);
  if (observer_) observer_(queue_);

  // Last frame's ended touches leave; the rest rest until an event of this frame moves them.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < touches_.size(); ++i) {
    const TouchPhase p = touches_[i].phase;
    if (p == TouchPhase::Ended || p == TouchPhase::Canceled) continue;
    touches_[kept] = touches_[i];
    touches_[kept].phase = TouchPhase::Stationary;
    touches_[kept].deltaPosition = Vec2(0.0f);
    platformIds_[kept] = platformIds_[i];
    ++kept;
  }
  touches_.resize(kept);
  platformIds_.resize(kept);
  down_.fill(false);
  up_.fill(false);

  // Events held back last frame go first, then this frame's, in arrival order. Once an event of
  // a pointer waits, that pointer's later events wait behind it so their order holds.
  // The two lists trade buffers, so neither gives its memory up.
  events_.clear();
  events_.swap(deferred_);
  events_.insert(events_.end(), queue_.begin(), queue_.end());
  queue_.clear();
  bool allWaiting = false;
  bool mouseWaiting = false;
  std::vector<std::int64_t>& fingersWaiting = fingersWaiting_;
  fingersWaiting.clear();
  for (const PointerEvent& e : events_) {
    const bool isMouse = e.device == PointerEvent::Device::Mouse;
    const bool waits =
        allWaiting || (isMouse && mouseWaiting) ||
        (!isMouse && std::find(fingersWaiting.begin(), fingersWaiting.end(), e.id) != fingersWaiting.end());
    if (waits || !Apply(e)) {
      deferred_.push_back(e);
      if (e.type == PointerEvent::Type::CancelAll) allWaiting = true;
      else if (isMouse) mouseWaiting = true;
      else fingersWaiting.push_back(e.id);
    }
  }
}

bool Input::Apply(const PointerEvent& e) {
  if (e.type == PointerEvent::Type::CancelAll) return ApplyCancelAll();
  return e.device == PointerEvent::Device::Mouse ? ApplyMouse(e) : ApplyFinger(e);
}

bool Input::ApplyMouse(const PointerEvent& e) {
  if (e.type == PointerEvent::Type::Move) {
    mouse_ = e.position;
    return true;
  }
  if (!ValidButton(static_cast<int>(e.id))) return true;  // extra buttons: not tracked
  const auto b = static_cast<std::size_t>(e.id);
  if (down_[b] || up_[b]) return false;  // this button already changed this frame
  if (e.type == PointerEvent::Type::Down) {
    if (held_[b]) return true;  // a repeated press of a held button
    held_[b] = down_[b] = true;
  } else {
    if (!held_[b]) return true;  // a release of a button we never saw pressed
    held_[b] = false;
    up_[b] = true;
  }
  mouse_ = e.position;
  return true;
}

bool Input::ApplyFinger(const PointerEvent& e) {
  touchSupported_ = true;
  const int index = FindTouch(e.id);
  if (e.type == PointerEvent::Type::Down) {
    if (index >= 0) {
      // The same finger is still listed: it ended this frame (so the new press waits) or it is
      // down already (a repeated press, nothing to do).
      const TouchPhase p = touches_[static_cast<std::size_t>(index)].phase;
      return !(p == TouchPhase::Ended || p == TouchPhase::Canceled);
    }
    int taps = 1;
    if (lastTapCount_ > 0 && clock_ - lastTapEnd_ <= kTapSeconds &&
        glm::distance(e.position, lastTapPos_) <= kTapPixels)
      taps = lastTapCount_ + 1;
    touches_.push_back(Touch{FreeFingerId(), e.position, Vec2(0.0f), TouchPhase::Began, taps});
    platformIds_.push_back(e.id);
    return true;
  }
  if (index < 0) return true;  // a move or release of a finger we never saw land
  Touch& t = touches_[static_cast<std::size_t>(index)];
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return false;
  if (e.type == PointerEvent::Type::Move) {
    if (t.phase != TouchPhase::Began && e.position != t.position) {
      t.deltaPosition += e.position - t.position;
      t.phase = TouchPhase::Moved;
    }
    t.position = e.position;
    return true;
  }
  // Up: a finger that landed this frame is lifted in the next, so its Began is seen.
  if (t.phase == TouchPhase::Began) return false;
  t.deltaPosition += e.position - t.position;
  t.position = e.position;
  t.phase = TouchPhase::Ended;
  lastTapEnd_ = clock_;
  lastTapPos_ = t.position;
  lastTapCount_ = t.tapCount;
  return true;
}

bool Input::ApplyCancelAll() {
  for (const Touch& t : touches_)
    if (t.phase == TouchPhase::Began) return false;
  for (bool d : down_)
    if (d) return false;
  for (Touch& t : touches_)
    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
  for (std::size_t b = 0; b < held_.size(); ++b) {
    if (held_[b]) {
      held_[b] = false;
      up_[b] = true;
    }
  }
  lastTapCount_ = 0;
  return true;
}

int Input::FreeFingerId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(touches_.begin(), touches_.end(),
                                  [id](const Touch& t) { return t.fingerId == id; });
    if (!used) return id;
  }
}

int Input::FindTouch(std::int64_t platformId) const {
  for (std::size_t i = 0; i < platformIds_.size(); ++i)
    if (platformIds_[i] == platformId) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
