// One short hint per phase for a first-time player: "DRAG TO MOVE" when the collect phase
// starts, "HOLD TO SEND" when the attack buttons show. A hint goes away for good once it has
// been acted on (the hole moved, a figure was released); that it has is kept in the key-value
// store under "SeenHints", so later stages and later runs do not show it again.
#pragma once

#include <string>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Text;
}
namespace Mallow {
class GameMain;
}

namespace content::game {

class PhaseHints : public engine::Behaviour<PhaseHints> {
 public:
  static constexpr const char* kStoreKey = "SeenHints";

  const Mallow::GameMain* main = nullptr;
  engine::Text* drag = nullptr;  // shown over the ground in the collect phase
  engine::Text* hold = nullptr;  // shown over the attack buttons

  void Start() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void Show(engine::Text* hint, bool shown) const;
  void Seen(const char* hint);
  bool seen(const char* hint) const { return seen_.find(hint) != std::string::npos; }

  std::string seen_;   // the stored list, words separated by spaces
  engine::Vec3 holeAtStart_{0.0f};
  bool collectBegun_ = false;
  std::string countsAtStart_;
  bool attackBegun_ = false;
  float age_ = 0.0f;
};

}  // namespace content::game
