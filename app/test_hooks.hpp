// Hidden hooks for tests of the runtime through the real executable, set by environment
// variables (not options: a player never needs them):
//
//   SINKHOLE_TEST_LOAD_DELAY_MS=N   the resource worker sleeps N ms inside each load it takes,
//                                   as a worker on a loaded phone may
//   SINKHOLE_TEST_THROW=KIND@F      from frame F on, for three frames, something throws:
//                                   KIND "system" (a game system's update), "behaviour" (a
//                                   scene behaviour's Update) or "routine" (a routine's step,
//                                   once: the routine ends)
//   SINKHOLE_TEST_PAUSE=HOW:F@N     after frame F the application is paused through SDL events
//                                   pushed as the platform sends them, and resumed after N passes
//                                   of the driver's loop spent paused (600: 10 s of fixed frames).
//                                   HOW "background" (enter background / foreground: every touch
//                                   is cancelled) or "minimise" (the window's minimise / restore)
#pragma once

#include <memory>
#include <string>

namespace engine {
class Player;
class Resources;
}  // namespace engine

namespace sinkhole_app {

class TestHooks {
 public:
  // Reads the variables; false with `error` set when one is malformed.
  bool Read(std::string* error);
  // Applies them to this run (the game's scenes must be registered already).
  void Install(engine::Player& player, engine::Resources& resources);

 private:
  int loadDelayMs_ = 0;
  std::string throwKind_;
  long throwFrame_ = 0;
  long pauseFrame_ = 0;
  long pauseTicks_ = 0;
  long pausedFor_ = 0;
  bool pauseByWindow_ = false;
  const void* lastMaster_ = nullptr;
};

}  // namespace sinkhole_app
