// The --autoplay bot: plays the game like a person, only through the input layer. Each frame it
// looks at what is on screen (the panels that are shown, the buttons' pixel rectangles, the
// figures and the hole) and pushes mouse events at screen positions:
//
//   upgrade panel  taps the offers it can afford (size first, then time, then points), then START
//   collect        holds the mouse down and drags like a joystick toward the nearest figure that
//                  fits into the hole (the nearest of all when none fits yet)
//   attack         holds the attack buttons one after another until each runs out
//   end panel      taps its button after a moment
//
// It never calls the game's systems and changes no game state of its own.
#pragma once

#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {
class Button;
class Input;
class Player;
}  // namespace engine
namespace Mallow {
class GameMain;
}

namespace sinkhole_app {

class Autoplay {
 public:
  explicit Autoplay(engine::Player& player) : player_(player) {}
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Adds the bot as an input source: it runs at the start of every frame's input update.
  void Install();

 private:
  enum class Hold { None, Steer, Attack };

  void Step(engine::Input& input);
  bool TapWhenReady(engine::Input& input, engine::Button* button);
  void Steer(engine::Input& input, const Mallow::GameMain& main);
  void Attack(engine::Input& input, const Mallow::GameMain& main);
  void Press(engine::Input& input, engine::Vec2 at, Hold what);
  void Release(engine::Input& input);

  engine::Player& player_;
  const Mallow::GameMain* main_ = nullptr;  // the stage the state below belongs to
  Hold hold_ = Hold::None;
  engine::Button* held_ = nullptr;  // the attack button being held
  engine::Vec2 anchor_{0.0f};       // where the steering press went down
  engine::Vec2 mouse_{0.0f};
  int wait_ = 0;                    // frames until the next tap
  bool endShown_ = false;           // the end panel was there last frame
  int retarget_ = 0;                // frames until the steering target is chosen again
  const void* target_ = nullptr;    // the figure steered for
  engine::Vec3 lastHole_{0.0f};
  int stuck_ = 0;                   // frames the hole has hardly moved while steered
  std::uint32_t avoid_ = 0;         // ignore the nearest figure this many more frames (stuck)
};

}  // namespace sinkhole_app
