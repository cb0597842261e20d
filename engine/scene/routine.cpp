// Frame routines: nested starts, frame waits and the hand-back to the outer routine.
#include "engine/scene/routine.hpp"

#include "engine/core/time.hpp"

namespace engine {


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
