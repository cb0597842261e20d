// Shared constants of the framework's movement services.
#pragma once

namespace Mallow {

struct Definition {
  Definition() = delete;
  static constexpr float vectorCutoffSize = 0.1f;
  // A movement input this long or shorter counts as no input.
  static constexpr float cutOffSpeed = 0.001f;
};

}  // namespace Mallow
