// The scripted input source: hands each frame's events to the input at the start of its update.
#include "engine/input/scripted_input.hpp"

namespace engine {

// Builds a script of pointer events keyed by frame and replays it through a source callback. At
// fills the map, with Tap and Drag composing gestures from it, and Play pushes the entry for the
// current frame during each Update. The callback captures this object's address.
void ScriptedInput::Attach(Input& input) {
  input.AddSource([this](Input& in) { Play(in); });
}

void ScriptedInput::Play(Input& input) {
  auto it = script_.find(frame_);
  if (it != script_.end())
    for (const PointerEvent& e : it->second) input.Push(e);
  // Advances on frames without events too, so script frames count Updates; an event added for a
  // frame already played is never sent.
  ++frame_;
}

void ScriptedInput::At(int frame, const PointerEvent& event) { script_[frame].push_back(event); }

// The mouse ignores `finger` and uses button 0.
static PointerEvent Press(ScriptedInput::Device d, std::int64_t finger, Vec2 p) {
  return d == PointerEvent::Device::Mouse ? PointerEvent::MouseDown(0, p) : PointerEvent::FingerDown(finger, p);
}
static PointerEvent Release(ScriptedInput::Device d, std::int64_t finger, Vec2 p) {
  return d == PointerEvent::Device::Mouse ? PointerEvent::MouseUp(0, p) : PointerEvent::FingerUp(finger, p);
}
static PointerEvent MoveTo(ScriptedInput::Device d, std::int64_t finger, Vec2 p) {
  return d == PointerEvent::Device::Mouse ? PointerEvent::MouseMove(p) : PointerEvent::FingerMove(finger, p);
}

void ScriptedInput::Tap(int frame, Vec2 p, Device device, std::int64_t finger) {
  if (device == Device::Mouse) At(frame, MoveTo(device, finger, p));
  At(frame, Press(device, finger, p));
  At(frame + 1, Release(device, finger, p));
}

void ScriptedInput::Drag(int frame, int frames, Vec2 from, Vec2 to, Device device, std::int64_t finger) {
  if (device == Device::Mouse) At(frame, MoveTo(device, finger, from));
  At(frame, Press(device, finger, from));
  // At least one step, so the release can't come before the press when `frames` is negative.
  const int steps = frames < 1 ? 1 : frames;
  // With frame 10 and 4 frames: press at 10, moves at 11 to 14 (t = 0.25 to 1), release at 15.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    At(frame + i, MoveTo(device, finger, from + (to - from) * t));
  }
  At(frame + steps + 1, Release(device, finger, to));
}

}  // namespace engine
