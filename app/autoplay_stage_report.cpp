// Noticing stage ends by their panels and printing the stage line.
#include "app/autoplay_stage_report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/player/player.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/level.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"

namespace sinkhole_app {

namespace {
// Turns the moment an end panel appears into one report line per stage. Install puts Check on the
// frame loop; while both end panels are hidden, Check tallies phase frames and figures, and on the
// first frame that shows either panel it prints Line, adds a JSON record if WriteStatsTo opened a
// file, and clears the tallies. The armed_ flag lives across frames, so a panel that stays up is
// reported once.
bool Shown(const engine::SceneBehaviour* b) { return b && b->sceneObject()->activeInHierarchy(); }

// "level_07" (the level copy keeps its template's name) -> 7.
int LevelNumber(const Level* level) {
  // No level gives 0, the same as a name without digits.
  if (!level) return 0;
  const std::string& name = level->sceneObject()->name();
  const std::size_t digits = name.find_first_of("0123456789");
  // atoi reads decimal digits and stops at the first other character, so "level_07" is read from
  // index 6 as "07".
  return digits == std::string::npos ? 0 : std::atoi(name.c_str() + digits);
}
}  // namespace

std::string StageReport::Line(int stage, const Mallow::GameMain& main, bool cleared) {
  // Singleton::instance must exist here. Check tests it first, and any other caller has to do the
  // same.
  const Mallow::SaveData& save = Mallow::Singleton::instance->saveData;
  return "stage " + std::to_string(stage) + " level " + std::to_string(LevelNumber(main.gameStat.currentLevel)) +
         " collected " + std::to_string(main.gameStat.getCharacterTypes.size()) + " result " +
         (cleared ? "clear" : "over") + " coins " + std::to_string(save.coin) + " stageLevel " +
         std::to_string(save.stageLevel) + " scaleLevel " + std::to_string(save.scaleLevel) + " timerLevel " +
         std::to_string(save.timerLevel) + " pointLevel " + std::to_string(save.pointLevel);
}

StageReport::~StageReport() {
  // Only the stats file is closed, because this object opened it; out_ belongs to the caller and
  // may be stdout.
  if (stats_) std::fclose(stats_);
}

bool StageReport::WriteStatsTo(const std::string& path, std::string* error) {
  // Mode "w" empties a file that already exists, so each run starts a fresh one.
  stats_ = std::fopen(path.c_str(), "w");
  if (!stats_) *error = "cannot write the stats file '" + path + "': " + std::strerror(errno);
  return stats_ != nullptr;
}

void StageReport::Install() {
  // The hook captures this, so the report must stay alive for as long as the loop runs.
  player_.loop().AddHook(engine::FrameStage::Animation, [this](float) { Check(); });
}

void StageReport::Check() {
  engine::SceneObject* root = player_.runtime().scenes().Find("GameMain");
  const Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
  if (!main || !Mallow::Singleton::instance) return;
  const Mallow::GameStat& s = main->gameStat;
  // If both panels were shown, the stage would count as cleared.
  const bool cleared = Shown(s.gameClearUI);
  // A new stage starts with both panels hidden: that arms the report for its end.
  if (!cleared && !Shown(s.gameOverUI)) {
    armed_ = true;
    if (s.isStarted && s.currentPhase == Mallow::GamePhase::Collect) ++collectFrames_;
    if (s.isStarted && s.currentPhase == Mallow::GamePhase::Attack) ++attackFrames_;
    // The maximum keeps the largest list seen, so the count does not drop if entities leave the
    // level.
    if (s.currentLevel) figures_ = std::max(figures_, s.currentLevel->levelEntities.size());
    return;
  }
  // Already reported, or an end panel was up before any frame with both hidden.
  if (!armed_) return;
  armed_ = false;
  // Counted before printing, so the first stage end is stage 1.
  ++ended_;
  if (cleared) ++cleared_;
  std::fprintf(out_, "%s\n", Line(ended_, *main, cleared).c_str());
  std::fflush(out_);
  if (stats_) {
    const Mallow::SaveData& save = Mallow::Singleton::instance->saveData;
    constexpr double kFrame = 1.0 / 60.0;  // seconds of game time per frame in a headless run
    std::fprintf(stats_,
                 "{\"stage\":%d,\"level\":%d,\"result\":\"%s\",\"collected\":%zu,\"figures\":%zu,"
                 "\"collectSeconds\":%.3f,\"attackSeconds\":%.3f,\"coins\":%d,\"stageLevel\":%d,"
                 "\"scaleLevel\":%d,\"timerLevel\":%d,\"pointLevel\":%d}\n",
                 ended_, LevelNumber(s.currentLevel), cleared ? "clear" : "over", s.getCharacterTypes.size(),
                 figures_, collectFrames_ * kFrame, attackFrames_ * kFrame, save.coin, save.stageLevel,
                 save.scaleLevel, save.timerLevel, save.pointLevel);
    std::fflush(stats_);
  }
  collectFrames_ = attackFrames_ = 0;
  figures_ = 0;
  // With stages_ at 3 the third end requests the quit, after its lines are flushed.
  if (stages_ > 0 && ended_ >= stages_) player_.RequestQuit();
}

}  // namespace sinkhole_app
