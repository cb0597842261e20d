// Noticing stage ends by their panels and printing the stage line.
#include "app/autoplay_stage_report.hpp"

#include <cstdlib>

#include "engine/player/player.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/frame/game_main.hpp"
#include "game/frame/level.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"

namespace sinkhole_app {

namespace {
bool Shown(const engine::SceneBehaviour* b) { return b && b->sceneObject()->activeInHierarchy(); }

// "level_07" (the level copy keeps its template's name) -> 7.
int LevelNumber(const Level* level) {
  if (!level) return 0;
  const std::string& name = level->sceneObject()->name();
  const std::size_t digits = name.find_first_of("0123456789");
  return digits == std::string::npos ? 0 : std::atoi(name.c_str() + digits);
}
}  // namespace

std::string StageReport::Line(int stage, const Mallow::GameMain& main, bool cleared) {
  const Mallow::SaveData& save = Mallow::Singleton::instance->saveData;
  return "stage " + std::to_string(stage) + " level " + std::to_string(LevelNumber(main.gameStat.currentLevel)) +
         " collected " + std::to_string(main.gameStat.getCharacterTypes.size()) + " result " +
         (cleared ? "clear" : "over") + " coins " + std::to_string(save.coin) + " stageLevel " +
         std::to_string(save.stageLevel) + " scaleLevel " + std::to_string(save.scaleLevel) + " timerLevel " +
         std::to_string(save.timerLevel) + " pointLevel " + std::to_string(save.pointLevel);
}

void StageReport::Install() {
  player_.loop().AddHook(engine::FrameStage::Animation, [this](float) { Check(); });
}

void StageReport::Check() {
  engine::SceneObject* root = player_.runtime().scenes().Find("GameMain");
  const Mallow::GameMain* main = root ? root->GetBehaviour<Mallow::GameMain>() : nullptr;
  if (!main || !Mallow::Singleton::instance) return;
  const bool cleared = Shown(main->gameStat.gameClearUI);
  // A new stage starts with both panels hidden: that arms the report for its end.
  if (!cleared && !Shown(main->gameStat.gameOverUI)) {
    armed_ = true;
    return;
  }
  if (!armed_) return;
  armed_ = false;
  ++ended_;
  if (cleared) ++cleared_;
  std::fprintf(out_, "%s\n", Line(ended_, *main, cleared).c_str());
  std::fflush(out_);
  if (stages_ > 0 && ended_ >= stages_) player_.RequestQuit();
}

}  // namespace sinkhole_app
