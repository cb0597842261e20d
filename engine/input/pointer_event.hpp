// One pointer event in the input's own form: what SDL's mouse and finger events (and the
// scripted source) are turned into before the per-frame update applies them.
#pragma once

#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

struct PointerEvent {
  enum class Device { Mouse, Finger };
  enum class Type { Down, Move, Up, CancelAll };

  Device device = Device::Mouse;
  Type type = Type::Move;
  // Mouse: the button (0 left, 1 right, 2 middle; ignored by Move). Finger: the platform's id.
  std::int64_t id = 0;
  Vec2 position{0.0f};  // pixels, origin at the lower left

  static PointerEvent MouseDown(int button, Vec2 p) { return {Device::Mouse, Type::Down, button, p}; }
  static PointerEvent MouseUp(int button, Vec2 p) { return {Device::Mouse, Type::Up, button, p}; }
  static PointerEvent MouseMove(Vec2 p) { return {Device::Mouse, Type::Move, 0, p}; }
  static PointerEvent FingerDown(std::int64_t finger, Vec2 p) { return {Device::Finger, Type::Down, finger, p}; }
  static PointerEvent FingerMove(std::int64_t finger, Vec2 p) { return {Device::Finger, Type::Move, finger, p}; }
  static PointerEvent FingerUp(std::int64_t finger, Vec2 p) { return {Device::Finger, Type::Up, finger, p}; }
  // Focus lost or the app sent to the background: every finger is cancelled, every button let go.
  static PointerEvent CancelAll() { return {Device::Finger, Type::CancelAll, 0, Vec2(0.0f)}; }
};

}  // namespace engine
