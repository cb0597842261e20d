// A scripted input source: pointer events by frame, pushed into an Input through the same queue
// and per-frame update as SDL's events. Tests and the autoplay bot drive the game with it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input.hpp"

namespace engine {

class ScriptedInput {
 public:
  using Device = PointerEvent::Device;

  // Feeds `input` from its next Update on: that Update is frame 0 of the script. The script must
  // outlive `input`'s updates.
  void Attach(Input& input);

  // Queues `event` for `frame` (events of one frame keep the order they were added in).
  void At(int frame, const PointerEvent& event);
  // A press at `p` in `frame` and its release in the next (the left button, or finger `finger`).
  void Tap(int frame, Vec2 p, Device device = Device::Finger, std::int64_t finger = 0);
  // A press at `from` in `frame`, moves along the line over `frames` frames, the release at `to`
  // in the frame after the last move.
  void Drag(int frame, int frames, Vec2 from, Vec2 to, Device device = Device::Finger,
            std::int64_t finger = 0);

  int frame() const { return frame_; }          // the frame the next Update plays
  bool done() const { return script_.empty() || script_.rbegin()->first < frame_; }

 private:
  void Play(Input& input);

  std::map<int, std::vector<PointerEvent>> script_;
  int frame_ = 0;
};

}  // namespace engine
