// Frame routines: nested starts, frame waits and the hand-back to the outer routine.
#include "engine/scene/routine.hpp"

#include <array>
#include <new>

#include "engine/core/poison.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

// Freed routine frames by size, in 64-byte classes up to 1 KiB (a larger frame goes to the heap
// and back). The free blocks of a class form a list through their first word; the pool keeps
// them until its thread ends. In an AddressSanitizer build a free block is poisoned, so a frame
// used after its routine ended is reported as a heap frame would be.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 16;

std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep - 1; }

// Set when the thread's pool is gone (a frame freed later, while the thread ends, goes to the heap).
thread_local bool t_poolGone = false;

struct FramePool {
  std::array<void*, kFrameClasses> free{};
  ~FramePool() {
    t_poolGone = true;
    for (std::size_t c = 0; c < kFrameClasses; ++c)
      while (void* head = free[c]) {
        UnpoisonPooled(head, (c + 1) * kFrameStep);
        free[c] = *static_cast<void**>(head);
        ::operator delete(head);
      }
  }
};

thread_local FramePool t_pool;

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses || t_poolGone) return ::operator new(size);
  if (void* frame = t_pool.free[c]) {
    UnpoisonPooled(frame, (c + 1) * kFrameStep);
    t_pool.free[c] = *static_cast<void**>(frame);
    return frame;
  }
  return ::operator new((c + 1) * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses || t_poolGone) {
    ::operator delete(frame);
    return;
  }
  *static_cast<void**>(frame) = t_pool.free[c];
  t_pool.free[c] = frame;
  PoisonPooled(frame, (c + 1) * kFrameStep);
}


std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.state && p.state->error) {  // a step threw: the outer routines end with it
    p.state->done = true;
    return std::noop_coroutine();
  }
  if (p.continuation && p.continuationSuspended) return p.continuation;  // outer goes on now
  if (!p.continuation && p.state) p.state->done = true;                  // the root ended
  return std::noop_coroutine();
}

bool Routine::await_suspend(std::coroutine_handle<> outer) {
  // The outer promise type is always Routine's: only routines await routines.
  auto outerHandle = Handle::from_address(outer.address());
  promise_type& child = handle_.promise();
  child.state = outerHandle.promise().state;
  child.continuation = outer;
  child.continuationSuspended = false;
  handle_.resume();  // runs until its first frame wait, or to its end
  if (child.state && child.state->error) return true;  // it threw: the outer one never goes on
  if (handle_.done()) return false;  // ended at once: the outer one goes on without a pause
  child.continuationSuspended = true;
  return true;
}

Routine WaitUntil(std::function<bool()> condition) {
  // Called through a local of the frame, not the parameter's copy: clang 14 crashes splitting
  // this coroutine at -O2 and above when the loop calls the parameter itself.
  const std::function<bool()> holds = std::move(condition);
  while (!holds()) co_await NextFrame{};
}

Routine WaitFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

}  // namespace engine
