// The game's scenes by name, registered with the engine's scene manager:
//   "Startup"    loaded once at launch; it goes on to the game scene (and will hold the ads)
//   "GameScene"  one stage: world, hole, receiver, a level, panels, fade overlay, GameMain
//   "Attack"     loaded on top of the game scene for the attack phase: the battlefield's floor
#pragma once

#include <memory>
#include <string>

namespace engine {
class SceneManager;
class Scene;
}  // namespace engine

namespace content {

inline constexpr const char* kStartupSceneName = "Startup";
inline constexpr const char* kGameSceneName = "GameScene";
inline constexpr const char* kAttackSceneName = "Attack";

// Registers the three scenes. Their content is loaded on first build (LoadGameContent).
void RegisterScenes(engine::SceneManager& scenes);

// The builders themselves. A game scene whose content cannot be loaded stays empty, with the
// reason in the log.
void BuildStartupScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);
void BuildAttackScene(engine::Scene& scene);

struct GameContent;
// The game scene from given content (a test's or a benchmark's); the scene keeps it.
void BuildGameScene(engine::Scene& scene, std::shared_ptr<const GameContent> content);

}  // namespace content
