// The --bench frame statistics: per phase of the stage (upgrade panel, collect, attack), the
// frame times of the game's systems, the physics step and the ground rebuild, with their
// median, 99th percentile and maximum.
//
//   systems  the scheduler's pass over the game systems (GameMainUpdater), less the rebuild
//   physics  the Physics stage: fixed steps and the contact and trigger callbacks, less the rebuild
//   rebuild  HoleControlSystem::UpdateHoleShape: the opening path, the new mesh and its swap
//   together systems + physics + rebuild
//   frame    the whole frame, from its first stage to its last: input, UI, physics, updates,
//            routines, animation, scene loads and frees, and the render when something draws
//
// Measured with std::chrono::steady_clock at the frame loop's stage boundaries and around the
// scheduler's pass and the rebuild. Nothing is installed (no clock read) unless --bench is given.
//
// A program that counts its heap allocations (sinkhole-counted links the counting allocator)
// sets an allocation reader; the statistics then also give the allocations per frame, our own
// code's and the libraries', per phase and for the collect frames in which the hole was steered
// (the ground was rebuilt), in all and at the hole's starting size.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/frame/frame_cost_observer.hpp"

namespace engine {
class Player;
}

namespace sinkhole_app {

struct AllocationCounts {
  std::size_t own = 0, libraries = 0;  // since the program started
};
using AllocationReader = AllocationCounts (*)();

class FrameStats final : public Mallow::FrameCostObserver {
 public:
  enum Phase { kBoot, kUpgrade, kCollect, kAttack, kPhaseCount };
  struct Sample {
    float systems = 0, physics = 0, rebuild = 0;  // milliseconds
    float frame = 0;                              // milliseconds, the whole frame
    std::size_t ownAllocs = 0, libraryAllocs = 0;  // in the frame (0 without a reader)
    float holeRadius = 0;                          // at the frame's start; 0 outside the collect phase
    int drawCalls = -1, uiDrawCalls = -1;          // scene and UI draw calls; -1: nothing drawn
    std::int64_t instances = 0;                    // mesh renderers drawn (after culling)
    std::int64_t index = 0;                        // the frame's number in the run, from 1
    float total() const { return systems + physics + rebuild; }
    bool steered() const { return rebuild > 0; }
  };

  FrameStats() = default;
  ~FrameStats() override;
  FrameStats(const FrameStats&) = delete;
  FrameStats& operator=(const FrameStats&) = delete;

  // Set once, before Install, by a program that counts its allocations.
  static void SetAllocationReader(AllocationReader reader);
  static bool countsAllocations();

  // Adds the hooks and registers itself as the run's FrameCostObserver. Call after the player
  // is open.
  void Install(engine::Player& player);

  void OnSystemsUpdated(double seconds) override { updateSeconds_ += seconds; }
  void OnGroundRebuilt(double seconds) override { rebuildSeconds_ += seconds; }
  // One line per phase that had frames; the run's slowest frames, each with its number, phase
  // and parts; then the run's frame rate and main-thread CPU time per frame; the draw calls of
  // the frames drawn; and (when allocations are counted) the allocation lines.
  void Print(std::FILE* out) const;

  const std::vector<Sample>& samples(Phase p) const { return samples_[p]; }
  static const char* PhaseName(Phase p);

 private:
  using Clock = std::chrono::steady_clock;
  Phase CurrentPhase() const;
  float HoleRadius() const;
  float TakeRebuild();  // ms of rebuild since the last take

  engine::Player* player_ = nullptr;
  std::array<std::vector<Sample>, kPhaseCount> samples_;
  Clock::time_point frameStart_, physicsStart_, physicsEnd_;
  AllocationCounts allocsAtStart_;
  // The run from the end of its first frame to the end of its last: wall and main-thread CPU.
  Clock::time_point firstEnd_, lastEnd_;
  double firstEndCpu_ = 0, lastEndCpu_ = 0;
  std::int64_t ends_ = 0, drawnBefore_ = 0;
  Sample frame_;
  Phase phase_ = kBoot;
  double rebuildSeconds_ = 0.0;
  double rebuildTaken_ = 0.0;
  double updateSeconds_ = 0.0;  // GameMainUpdater's scheduler passes
  double updateTaken_ = 0.0;
};

}  // namespace sinkhole_app
