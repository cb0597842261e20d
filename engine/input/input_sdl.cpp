// SDL's mouse, finger and focus events turned into the input's pointer events.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>

#include "engine/input/input.hpp"

namespace engine {

namespace {

// SDL numbers buttons 1 left, 2 middle, 3 right; ours are 0 left, 1 right, 2 middle.
int ButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// One id per finger across touch devices.
std::int64_t FingerKey(SDL_TouchID device, SDL_FingerID finger) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(device) * 0x9E3779B97F4A7C15ull) ^
         static_cast<std::int64_t>(finger);
}

}  // namespace

bool Input::HandleEvent(const SDL_Event& event) {
  if (!platformEvents_) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION:
      case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION: case SDL_APP_WILLENTERBACKGROUND:
        return true;  // replaced by the replay's events
      case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
      default:
        return false;
    }
  }
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;  // made from a touch: seen there
      const int button = ButtonFromSdl(event.button.button);
      if (button < 0) return true;
      const Vec2 p = WindowToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      Push(event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::MouseDown(button, p)
                                             : PointerEvent::MouseUp(button, p));
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      Push(PointerEvent::MouseMove(
          WindowToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return true;  // made from the mouse: seen there
      // Finger coordinates are normalised over the window, 0 and 1 being its edge pixels.
      const Vec2 p((f.x) * (drawable_.x - 1.0f), (1.0f - f.y) * (drawable_.y - 1.0f));
      const std::int64_t id = FingerKey(f.touchId, f.fingerId);
      if (event.type == SDL_FINGERDOWN) Push(PointerEvent::FingerDown(id, p));
      else if (event.type == SDL_FINGERUP) Push(PointerEvent::FingerUp(id, p));
      else Push(PointerEvent::FingerMove(id, p));
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        Push(PointerEvent::CancelAll());
        return true;
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      Push(PointerEvent::CancelAll());
      return true;
    default:
      return false;
  }
}

}  // namespace engine
