// What the stage shows the player besides the game's own displays: which figures the hole
// cannot swallow yet (dimmed, updated at every size step), how far the next size is (a label on
// the growth gauge), and the level being played. They only read the game's state.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Image;
class MeshRenderer;
class Text;
}  // namespace engine
namespace Mallow {
class GameMain;
}  // namespace Mallow
class Level;

namespace content::game {

// Dims the figures on the ground that are too wide for the hole's opening. Work is done only
// when the hole's radius or the level changes, not per frame and figure.
class SizeRuleMarks : public engine::Behaviour<SizeRuleMarks> {
 public:
  const Mallow::GameMain* main = nullptr;
  float dim = 0.65f;  // how far a marked figure's colours go toward the grey below
  engine::Vec4 grey{0.22f, 0.22f, 0.25f, 1.0f};

  void Update() override;

  // Whether the figure under `figure` is drawn as too big (for tests).
  static bool Marked(const engine::SceneObject& figure);

 private:
  struct Figure {
    float girth = 0.0f;  // its capsule's radius
    const engine::SceneObject* object = nullptr;
    std::vector<engine::MeshRenderer*> parts;  // found when the figure is first marked
    bool marked = false;
  };
  void Collect(const Level& level);
  void Mark(Figure& f, bool marked) const;

  const Level* level_ = nullptr;
  float radius_ = -1.0f;
  std::vector<Figure> figures_;
};

// "NEXT SIZE 70%" on the growth gauge, from the gauge's fill.
class GrowthReadout : public engine::Behaviour<GrowthReadout> {
 public:
  const engine::Image* gauge = nullptr;
  engine::Text* label = nullptr;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  int shown_ = -1;
};

// "LEVEL 3": the stage about to be played (the save's stage level + 1), once the stage is set up
// from the save.
class LevelReadout : public engine::Behaviour<LevelReadout> {
 public:
  const Mallow::GameMain* main = nullptr;
  engine::Text* label = nullptr;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  int shown_ = -1;
};

}  // namespace content::game

namespace content::game {

// Pops the attack buttons' counts (a quick swell) each time one changes, so a stream of
// releases reads as a count going down.
class CountPops : public engine::Behaviour<CountPops> {
 public:
  std::vector<engine::Text*> counts;
  float swell = 0.45f;     // extra scale at the start of a pop
  float seconds = 0.18f;   // length of a pop

  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  struct Watch {
    std::string last;
    float left = 0.0f;
  };
  std::vector<Watch> watch_;
};

}  // namespace content::game
