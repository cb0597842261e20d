// Frame routines: C++20 coroutines that run in steps on the main thread.
//
//   engine::Routine Blink(Light* l) {
//     for (int i = 0; i < 3; ++i) { l->Toggle(); co_await engine::NextFrame{}; }
//     co_await FadeOut(l);   // a nested routine starts at once, in the same frame
//   }
//
// `co_await NextFrame{}` waits one frame. `co_await child` runs the nested routine at once; the
// outer one goes on in the frame in which the nested one ends (so a nested routine that ends
// without waiting costs no frame). Do not `co_await` a conditional expression: bind it first.
//
// An exception that escapes a step ends the whole started routine (the outer ones that wait for
// it included): the scheduler logs it with the owner's name and the frame goes on.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

// Shared by every coroutine of one started routine: which innermost step is waiting.
struct RoutineState {
  std::coroutine_handle<> waiting;   // the innermost coroutine suspended on NextFrame
  std::int64_t waitingSince = -1;    // the frame in which it suspended
  const std::int64_t* frameCount = nullptr;  // the run's frame counter (null: frame 0)
  bool done = false;
  std::exception_ptr error;          // what a step threw; the routine ended with it
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the outer routine that awaits this one
    bool continuationSuspended = false;    // the outer routine really suspended on us

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    // Frames come from a pool kept per thread: a routine started again and again (a fighter's
    // recoil, a blink) allocates nothing once a frame of its size has been freed.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
    // Kept for the scheduler to report; without one (a routine resumed by hand) nobody could.
    void unhandled_exception() {
      if (!state) std::terminate();
      state->error = std::current_exception();
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a routine from another routine: run it now, inline.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(std::coroutine_handle<> outer);
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle release() { return std::exchange(handle_, {}); }

  Handle handle_;
};

// `co_await NextFrame{}`: wait one frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    RoutineState* s = h.promise().state;
    s->waiting = h;
    s->waitingSince = s->frameCount ? *s->frameCount : 0;
  }
  void await_resume() const noexcept {}
};

// Waits until `condition` holds; costs no frame when it already does.
Routine WaitUntil(std::function<bool()> condition);
// Waits `frames` frames.
Routine WaitFrames(int frames);

// A started routine's ticket, for stopping it.
using RoutineHandle = std::uint64_t;

}  // namespace engine
