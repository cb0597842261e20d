// The game's scenes by name:
//   "Startup"    loaded once at launch; goes on to the game scene in its first frame
//   "GameScene"  one stage: world, ground, hole, receiver, levels, templates, panels, fade, GameMain
//   "Attack"     loaded on top of the game scene for the attack phase: the arena floor
#pragma once

namespace engine {
class Scene;
class SceneManager;
}  // namespace engine

namespace content::game {

inline constexpr const char* kStartupScene = "Startup";
inline constexpr const char* kGameScene = "GameScene";
inline constexpr const char* kAttackScene = "Attack";

void RegisterStageScenes(engine::SceneManager& scenes);

void BuildGameScene(engine::Scene& scene);
void BuildAttackScene(engine::Scene& scene);

}  // namespace content::game
