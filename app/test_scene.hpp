// A small scene that shows the engine at work until the game's own scenes exist: a lit ground,
// box and capsule figures, and a panel whose button counts taps in a label.
#pragma once

#include <string>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Button;
class Player;
class Runtime;
class Text;
}  // namespace engine

namespace sinkhole_app {

inline const engine::Vec4 kGroundColor{0.36f, 0.62f, 0.30f, 1.0f};
inline const engine::Vec4 kBigBoxColor{0.78f, 0.66f, 0.50f, 1.0f};
inline const engine::Vec4 kButtonColor{0.98f, 0.55f, 0.12f, 1.0f};
inline const engine::Vec4 kPanelColor{0.10f, 0.12f, 0.18f, 0.85f};

inline constexpr const char* kTestSceneName = "TestScene";

// Counts the button's clicks and shows the count in the label.
class TapCounter : public engine::Behaviour<TapCounter> {
 public:
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;
  int taps = 0;

  void Start() override;
  void OnCloned(const engine::CloneMap& map) override;
};

// Registers the scene with `runtime`'s scene manager and loads it; returns its counter.
TapCounter* BuildTestScene(engine::Runtime& runtime);
TapCounter* BuildTestScene(engine::Player& player);

// The label's text after `taps` clicks.
std::string TapLabel(int taps);

// Where known surfaces of the scene land on a screen of the given size (pixels, origin at the
// lower left): for checking a picture of it.
struct TestSceneProbes {
  engine::Vec2 buttonCenter;
  engine::Vec2 ground;      // open ground, nothing standing on it
  engine::Vec2 boxTop;      // the big box's top, facing the light
  engine::Vec2 boxFront;    // its side toward the camera, turned away from the light
};
TestSceneProbes ProbeTestScene(int width, int height);

}  // namespace sinkhole_app
