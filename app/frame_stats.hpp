// The --bench frame statistics: per phase of the stage (upgrade panel, collect, attack), the
// frame times of the game's systems, the physics step and the ground rebuild, with their
// median, 99th percentile and maximum.
//
//   systems  the scheduler's pass over the game systems (GameMainUpdater), less the rebuild
//   physics  the Physics stage: fixed steps and the contact and trigger callbacks, less the rebuild
//   rebuild  HoleControlSystem::UpdateHoleShape: the opening path, the new mesh and its swap
//
// Measured with std::chrono::steady_clock at the frame loop's stage boundaries and around the
// scheduler's pass and the rebuild. Nothing is installed (no clock read) unless --bench is given.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {
class Player;
}

namespace sinkhole_app {

class FrameStats {
 public:
  enum Phase { kBoot, kUpgrade, kCollect, kAttack, kPhaseCount };
  struct Sample {
    float systems = 0, physics = 0, rebuild = 0;  // milliseconds
    float total() const { return systems + physics + rebuild; }
  };

  FrameStats() = default;
  ~FrameStats();
  FrameStats(const FrameStats&) = delete;
  FrameStats& operator=(const FrameStats&) = delete;

  // Adds the hooks. Call after the player is open.
  void Install(engine::Player& player);
  // One line per phase that had frames.
  void Print(std::FILE* out) const;

  const std::vector<Sample>& samples(Phase p) const { return samples_[p]; }
  static const char* PhaseName(Phase p);

 private:
  using Clock = std::chrono::steady_clock;
  Phase CurrentPhase() const;
  float TakeRebuild();  // ms of rebuild since the last take

  engine::Player* player_ = nullptr;
  std::array<std::vector<Sample>, kPhaseCount> samples_;
  Clock::time_point physicsStart_, physicsEnd_;
  Sample frame_;
  Phase phase_ = kBoot;
  double rebuildSeconds_ = 0.0;
  double rebuildTaken_ = 0.0;
  double updateSeconds_ = 0.0;  // GameMainUpdater's scheduler passes
  double updateTaken_ = 0.0;
};

}  // namespace sinkhole_app
