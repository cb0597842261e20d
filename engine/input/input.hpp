// The input service: touches and mouse buttons as the game reads them, updated once per frame.
//
// Events (from SDL, or pushed by a scripted source or the bot) are queued and applied together
// by Update() at the frame's Input stage, so every reader in a frame sees the same state.
// Positions are pixels of the drawable, origin at the lower left, z = 0.
//
// A touch's phases: Began in the frame of the press; then Moved in a frame it moved, Stationary
// in a frame it rested; Ended in the frame of the release (Canceled on focus loss), and gone
// from the list the frame after. Each pointer changes phase at most once per frame: a press and
// a release that arrive within one frame read as Began in that frame and Ended in the next
// (likewise a mouse click: down + held in one frame, up in the next), so no tap is lost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/input/pointer_event.hpp"

union SDL_Event;

namespace engine {

class FrameLoop;
class Runtime;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId;          // small and stable for the touch's life: the lowest id not in use
  Vec2 position;         // pixels, origin at the lower left
  Vec2 deltaPosition;    // movement since the last frame (zero in the frame it began)
  TouchPhase phase;
  // 1, or one more than the last tap's count when this touch began within kTapSeconds of the
  // last touch's release and within kTapPixels of where it was released.
  int tapCount;
};

class Input {
 public:
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle
  static constexpr float kTapSeconds = 0.5f;
  static constexpr float kTapPixels = 40.0f;

  // Registers itself as `runtime`'s Input service; unregisters when destroyed (so it must not
  // outlive `runtime`).
  explicit Input(Runtime& runtime);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The current runtime's input, or null when it has none.
  static Input* Current();

  // --- reading (the state of this frame) ---
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Touches in the order they began; `index` must be below touchCount().
  const Touch& GetTouch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
  const std::vector<Touch>& touches() const { return touches_; }
  bool GetMouseButtonDown(int button) const;  // pressed this frame
  bool GetMouseButton(int button) const;      // held this frame (the press frame included)
  bool GetMouseButtonUp(int button) const;    // released this frame
  Vec3 mousePosition() const { return Vec3(mouse_, 0.0f); }
  // Whether the platform delivers finger events: a touch device is attached, a finger event was
  // seen, or it was set. The game reads touches when this holds and the mouse otherwise.
  bool touchSupported() const { return touchSupported_; }
  void SetTouchSupported(bool supported) { touchSupported_ = supported; }

  // --- feeding ---
  // Sizes for turning window coordinates into drawable pixels (they differ on high-DPI screens).
  void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // Queues an SDL mouse, finger or focus event; returns whether it was one. Mouse events that SDL
  // made from touches, and touches it made from the mouse, are dropped: each pointer counts once.
  bool HandleEvent(const SDL_Event& event);
  // Queues an event in the input's own form (the scripted source and the bot use this).
  void Push(const PointerEvent& event) { queue_.push_back(event); }

  // Sources run at the start of every Update and may push that frame's events.
  using Source = std::function<void(Input&)>;
  void AddSource(Source source) { sources_.push_back(std::move(source)); }

  // Sees each frame's new events in arrival order (the platform's, then the sources'), after the
  // sources ran and before any is applied: what a recording keeps. Null: none.
  using Observer = std::function<void(const std::vector<PointerEvent>& events)>;
  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  // Off: HandleEvent drops the platform's pointer and focus events (a replay feeds the recorded
  // ones through a source instead). On by default.
  void SetPlatformEvents(bool enabled) { platformEvents_ = enabled; }

  // The per-frame step: drops touches that ended last frame, applies the queued events.
  void Update(float deltaTime);
  // Runs Update at `loop`'s Input stage.
  void Install(FrameLoop& loop);

 private:
  // Applies one event; false when it must wait for the next frame (its pointer already
  // changed phase in this one).
  bool Apply(const PointerEvent& e);
  bool ApplyMouse(const PointerEvent& e);
  bool ApplyFinger(const PointerEvent& e);
  bool ApplyCancelAll();
  int FreeFingerId() const;
  int FindTouch(std::int64_t platformId) const;
  Vec2 WindowToPixels(float x, float y) const;

  Runtime* runtime_;
  std::vector<PointerEvent> queue_;
  std::vector<PointerEvent> deferred_;
  // Update's working lists, kept so that a frame's events reuse their memory.
  std::vector<PointerEvent> events_;
  std::vector<std::int64_t> fingersWaiting_;
  std::vector<Source> sources_;
  Observer observer_;
  bool platformEvents_ = true;
  std::vector<Touch> touches_;
  std::vector<std::int64_t> platformIds_;  // parallel to touches_
  std::array<bool, kMouseButtons> held_{};
  std::array<bool, kMouseButtons> down_{};
  std::array<bool, kMouseButtons> up_{};
  Vec2 mouse_{0.0f};
  Vec2 windowScale_{1.0f};              // drawable pixels per window unit
  Vec2 drawable_{540.0f, 960.0f};
  bool touchSupported_ = false;
  // Tap counting: where and when the last touch ended.
  float clock_ = 0.0f;
  float lastTapEnd_ = -1.0f;
  Vec2 lastTapPos_{0.0f};
  int lastTapCount_ = 0;
};

}  // namespace engine
