// Stage ends, as they happen: one line per stage that ends (cleared or lost) on stdout, and the
// end of the run after the N-th one (--stages N).
//
//   stage 1 level 1 collected 23 result clear coins 100 stageLevel 1 scaleLevel 2 timerLevel 0 pointLevel 0
//
// `stage` counts the stage ends of this run; `level` is the level played (its file's number);
// the rest is the save record as the game has just written it.
//
// With --stats PATH the same stage end is also one JSON line there, with what a balance report
// needs besides: the figures the level put on the ground, and the seconds of game time the
// collect and the attack phase took.
#pragma once

#include <cstdio>
#include <string>

namespace engine {
class Player;
}
namespace Mallow {
class GameMain;
}

namespace sinkhole_app {

class StageReport {
 public:
  // `stages` 0: report every stage end, never stop the run.
  StageReport(engine::Player& player, int stages, std::FILE* out = stdout)
      : player_(player), stages_(stages), out_(out) {}

  ~StageReport();

  // Looks for a stage end after every frame's update pass.
  void Install();

  // Also writes each stage end as a JSON line to `path`; false with `error` if it cannot be opened.
  bool WriteStatsTo(const std::string& path, std::string* error);

  int ended() const { return ended_; }
  int cleared() const { return cleared_; }

  // The line for a stage that has just ended.
  static std::string Line(int stage, const Mallow::GameMain& main, bool cleared);

 private:
  void Check();

  engine::Player& player_;
  int stages_;
  std::FILE* out_;
  bool armed_ = false;  // a stage is running whose end has not been reported
  int ended_ = 0;
  int cleared_ = 0;
  std::FILE* stats_ = nullptr;
  // The running stage, for the stats line.
  int collectFrames_ = 0, attackFrames_ = 0;
  std::size_t figures_ = 0;
};

}  // namespace sinkhole_app
