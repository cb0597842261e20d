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
//
// Profiles play the same way at different skill:
//   expert  the above, reacting at once
//   casual  a person's pace: it reacts about 250 ms after it sees a thing (a panel, a button,
//           a new figure to go for), aims at each figure with an error of up to 20 degrees,
//           lifts its finger for a moment now and then, and buys offers in the panel's order
//   idle    never steers (taps only the panels' and attack buttons): the floor of every level
// Their randomness comes from a generator of their own, seeded from the run's seed, so a
// seeded run repeats and the game's own random numbers are the same whichever profile plays.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

#include "app/autoplay_profile.hpp"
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
  explicit Autoplay(engine::Player& player, AutoplayProfile profile = AutoplayProfile::Expert,
                    std::uint64_t seed = 0)
      : player_(player), profile_(profile), random_(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))) {}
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
  float Uniform(float lo, float hi);  // from the bot's own generator
  int Reaction() const;               // frames between seeing a thing and acting on it

  engine::Player& player_;
  AutoplayProfile profile_;
  std::mt19937 random_;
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
  // casual: the target its hand aims at, its aim error for it, the direction the hand drags
  // and the frames until it turns toward a new target
  const void* aimedAt_ = nullptr;
  float aimError_ = 0.0f;
  engine::Vec2 handDir_{0.0f};
  int handDelay_ = 0;
  float handReach_ = 1.0f;
  int pauseIn_ = 0, pausing_ = 0;   // frames until the finger lifts for a moment, and how long
};

}  // namespace sinkhole_app
