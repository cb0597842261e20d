// Frame statistics by phase, measured at the frame loop's stage boundaries.
#include "app/frame_stats.hpp"

#include <time.h>

#include <algorithm>

#include "engine/player/player.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/hole_component.hpp"
#include "game/main/game_main.hpp"

namespace sinkhole_app {

namespace {

// Measures each frame through hooks on the frame loop and prints the figures per phase. Observer
// calls add seconds to running totals, and the hooks take what was added since the previous take,
// so each cost lands in the right part of the frame. One Sample, frame_, is filled as the frame
// passes Begin, UI, Physics, Animation and End, where it is stored under the phase read at UI. The
// hooks therefore depend on that stage order. Print works from the stored samples and changes
// nothing.
float Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<float, std::milli>(d).count(); }

struct Summary {
  float median = 0, p99 = 0, max = 0;
};
// Takes its own copy because it sorts. An empty input gives all zeros.
Summary Summarise(std::vector<float> v) {
  Summary s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  // Picks an element by truncated index, without interpolating: for 10 values, 0.5 gives index 5
  // (the sixth smallest) and 0.99 gives 9, the largest. The cap keeps the index in range even for
  // q of 1.
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))]; };
  s.median = at(0.5);
  s.p99 = at(0.99);
  s.max = v.back();
  return s;
}

// The member pointer selects the field, and converting to float lets times, counts and draw calls
// share one summary.
template <class T>
Summary SummariseEach(const std::vector<FrameStats::Sample>& v, T FrameStats::Sample::*field) {
  std::vector<float> values;
  values.reserve(v.size());
  for (const FrameStats::Sample& s : v) values.push_back(static_cast<float>(s.*field));
  return Summarise(std::move(values));
}

// Null means allocations are not counted. A constant initialiser takes effect before any dynamic
// one, so a reader registered during another file's static initialisation is not overwritten.
AllocationReader gAllocationReader = nullptr;

// CPU time of the calling thread only, so two readings can be subtracted only if the same thread
// took both.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace

void FrameStats::SetAllocationReader(AllocationReader reader) { gAllocationReader = reader; }
bool FrameStats::countsAllocations() { return gAllocationReader != nullptr; }

FrameStats::~FrameStats() {
  // Unregisters only while this object is still the registered observer, so one set later is left
  // in place. After Install, the player must outlive this object.
  if (player_ && player_->runtime().GetService<Mallow::FrameCostObserver>() == this)
    player_->runtime().SetService<Mallow::FrameCostObserver>(nullptr);
}

const char* FrameStats::PhaseName(Phase p) {
  switch (p) {
    case kBoot: return "boot";
    case kUpgrade: return "upgrade";
    case kCollect: return "collect";
    case kAttack: return "attack";
    default: return "?";
  }
}

FrameStats::Phase FrameStats::CurrentPhase() const {
  engine::SceneObject* root = player_->runtime().scenes().Find("GameMain");
  const Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
  // Without a GameMain or its masterSystem the frame counts as boot.
  if (!main || !main->masterSystem) return kBoot;
  const Mallow::GameStat& s = main->gameStat;
  // Attack is tested before isStarted, because a started stage in its attack phase would otherwise
  // count as collect.
  if (s.currentPhase == Mallow::GamePhase::Attack) return kAttack;
  return s.isStarted ? kCollect : kUpgrade;
}

float FrameStats::HoleRadius() const {
  engine::SceneObject* root = player_->runtime().scenes().Find("GameMain");
  const Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
  const HoleComponent* hole = main ? main->gameStat.holeComponent : nullptr;
  return hole ? hole->radius : 0.0f;
}

// Returns the growth of the running total and moves the mark. If 0.010 s was taken and the total
// is now 0.013 s, this gives 3 ms, and a second call at once gives 0.
float FrameStats::TakeRebuild() {
  const double d = rebuildSeconds_ - rebuildTaken_;
  rebuildTaken_ = rebuildSeconds_;
  return static_cast<float>(d * 1000.0);
}

void FrameStats::Install(engine::Player& player) {
  player_ = &player;
  player.runtime().SetService<Mallow::FrameCostObserver>(this);
  engine::FrameLoop& loop = player.loop();
  loop.AddHook(engine::FrameStage::Begin, [this](float) {
    // Clears the last frame's values, so a frame that draws nothing keeps its draw calls at -1.
    frame_ = Sample{};
    // Read before the clock starts, so the reader's own cost stays out of the frame time.
    if (gAllocationReader) allocsAtStart_ = gAllocationReader();
    frameStart_ = Clock::now();
  });
  // Last of the UI stage: the physics step begins.
  loop.AddHook(engine::FrameStage::UI, [this](float) {
    // The phase is fixed here for the whole frame, even if the stage changes during the updates.
    phase_ = CurrentPhase();
    if (phase_ == kCollect) frame_.holeRadius = HoleRadius();
    // The result is dropped on purpose: this moves the mark so that the next take holds only
    // rebuilds made during the physics step.
    TakeRebuild();
    physicsStart_ = Clock::now();
  });
  // After the physics step: the behaviours' start and update pass begins.
  loop.AddHook(engine::FrameStage::Physics, [this](float) {
    physicsEnd_ = Clock::now();
    // Taken before the subtraction below: a 5 ms step with 2 ms of rebuild gives physics 3 and
    // rebuild 2, so no time is counted twice.
    frame_.rebuild = TakeRebuild();
    frame_.physics = std::max(0.0f, Ms(physicsEnd_ - physicsStart_) - frame_.rebuild);
  });
  // After the update pass, in which the scheduler ran the systems once.
  loop.AddHook(engine::FrameStage::Animation, [this](float) {
    const float rebuild = TakeRebuild();
    // The pass includes any rebuild made inside it, which is subtracted below and added to the
    // share from the physics step: a 4 ms pass with 1 ms of rebuild gives systems 3.
    const double update = updateSeconds_ - updateTaken_;
    updateTaken_ = updateSeconds_;
    frame_.systems = std::max(0.0f, static_cast<float>(update * 1000.0) - rebuild);
    frame_.rebuild += rebuild;
  });
  loop.AddHook(engine::FrameStage::End, [this](float) {
    // The clock is read first, so the bookkeeping below does not count toward the frame.
    frame_.frame = Ms(Clock::now() - frameStart_);
    if (gAllocationReader) {
      const AllocationCounts now = gAllocationReader();
      frame_.ownAllocs = now.own - allocsAtStart_.own;
      frame_.libraryAllocs = now.libraries - allocsAtStart_.libraries;
    }
    // A changed count means this frame drew; otherwise the last draw's figures would be credited
    // to a frame without one.
    if (player_->framesDrawn() != drawnBefore_) {
      drawnBefore_ = player_->framesDrawn();
      if (const engine::RenderStats* r = player_->lastDrawStats()) {
        frame_.drawCalls = r->drawCalls;
        frame_.uiDrawCalls = r->uiDrawCalls;
        frame_.instances = r->instances;
      }
    }
    lastEnd_ = Clock::now();
    lastEndCpu_ = ThreadCpuSeconds();
    // The first end only starts the run's span, so N frames cover N - 1 intervals. The increment
    // also makes the first index 1.
    if (ends_++ == 0) {
      firstEnd_ = lastEnd_;
      firstEndCpu_ = lastEndCpu_;
    }
    frame_.index = ends_;
    samples_[phase_].push_back(frame_);
  });
}

void FrameStats::Print(std::FILE* out) const {
  for (int p = 0; p < kPhaseCount; ++p) {
    const std::vector<Sample>& v = samples_[p];
    if (v.empty()) continue;
    std::vector<float> total;
    // Parts are added per frame before summarising, because the median of sums is not the sum of
    // medians.
    for (const Sample& s : v) total.push_back(s.total());
    std::fprintf(out, "bench %-7s frames %5zu (ms: median p99 max)", PhaseName(static_cast<Phase>(p)), v.size());
    const std::pair<const char*, Summary> parts[] = {{"systems", SummariseEach(v, &Sample::systems)},
                                                     {"physics", SummariseEach(v, &Sample::physics)},
                                                     {"rebuild", SummariseEach(v, &Sample::rebuild)},
                                                     {"together", Summarise(total)},
                                                     {"frame", SummariseEach(v, &Sample::frame)}};
    for (const auto& [name, s] : parts) std::fprintf(out, "  %s %.3f %.3f %.3f", name, s.median, s.p99, s.max);
    std::fputc('\n', out);
  }
  // The slowest frames of the run, slowest first: where a worst case comes from.
  std::vector<std::pair<const Sample*, Phase>> slowest;
  // The pointers refer into samples_, which stays unchanged while printing.
  for (int p = 0; p < kPhaseCount; ++p)
    for (const Sample& s : samples_[p]) slowest.emplace_back(&s, static_cast<Phase>(p));
  // Caps the list for runs of fewer than three frames, so the partial sort stays within range.
  const std::size_t shown = std::min<std::size_t>(3, slowest.size());
  std::partial_sort(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(shown), slowest.end(),
                    [](const auto& a, const auto& b) { return a.first->frame > b.first->frame; });
  for (std::size_t i = 0; i < shown; ++i) {
    const Sample& s = *slowest[i].first;
    std::fprintf(out, "slowest frame %6lld %-7s frame %.3f ms  systems %.3f  physics %.3f  rebuild %.3f\n",
                 static_cast<long long>(s.index), PhaseName(slowest[i].second), s.frame, s.systems, s.physics,
                 s.rebuild);
  }
  // Needs two frame ends to have an interval: 601 ends over 10 s make 600 frames, or 60 fps.
  if (ends_ > 1) {
    const double seconds = std::chrono::duration<double>(lastEnd_ - firstEnd_).count();
    const double frames = double(ends_ - 1);
    std::fprintf(out, "run frames %lld seconds %.3f fps %.1f main-thread-cpu-per-frame %.3f ms\n",
                 static_cast<long long>(ends_ - 1), seconds, seconds > 0 ? frames / seconds : 0.0,
                 1000.0 * (lastEndCpu_ - firstEndCpu_) / frames);
  }
  for (int p = 0; p < kPhaseCount; ++p) {
    std::vector<Sample> drawn;
    // Frames without a draw hold -1 and would pull the medians down.
    for (const Sample& s : samples_[p])
      if (s.drawCalls >= 0) drawn.push_back(s);
    if (drawn.empty()) continue;
    const Summary draws = SummariseEach(drawn, &Sample::drawCalls), ui = SummariseEach(drawn, &Sample::uiDrawCalls),
                  instances = SummariseEach(drawn, &Sample::instances);
    std::fprintf(out,
                 "render %-7s frames %5zu (per drawn frame: median max)  draw-calls %.0f %.0f  instances %.0f %.0f  "
                 "ui-draw-calls %.0f %.0f\n",
                 PhaseName(static_cast<Phase>(p)), drawn.size(), draws.median, draws.max, instances.median,
                 instances.max, ui.median, ui.max);
  }
  if (!gAllocationReader) return;
  // The collect frames in which the hole was steered: in all, and at the hole's starting size
  // (the radius of the first collect frame), where the rebuild's work does not grow with the hole.
  std::vector<Sample> steered, steeredFirstSize;
  const std::vector<Sample>& collect = samples_[kCollect];
  for (const Sample& s : collect) {
    if (!s.steered()) continue;
    steered.push_back(s);
    // Exact comparison is enough, since an unchanged radius is copied bit for bit. front() exists
    // because this loop is running over the same vector.
    if (s.holeRadius == collect.front().holeRadius) steeredFirstSize.push_back(s);
  }
  // Groups without frames print no line, such as a run in which the hole was never steered.
  auto line = [&](const char* name, const std::vector<Sample>& v) {
    if (v.empty()) return;
    const Summary own = SummariseEach(v, &Sample::ownAllocs), libraries = SummariseEach(v, &Sample::libraryAllocs);
    std::fprintf(out, "allocs %-18s frames %5zu (per frame: median max)  own %.0f %.0f  libraries %.0f %.0f\n", name,
                 v.size(), own.median, own.max, libraries.median, libraries.max);
  };
  for (int p = 0; p < kPhaseCount; ++p) line(PhaseName(static_cast<Phase>(p)), samples_[p]);
  line("steered", steered);
  line("steered-first-size", steeredFirstSize);
}

}  // namespace sinkhole_app
