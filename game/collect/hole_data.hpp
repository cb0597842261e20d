// The hole's tuning: a data asset of eight floats, each a default and a per-level increment.
#pragma once

#include <optional>
#include <string>

#include "engine/storage/json_record.hpp"

struct HoleData {
  float defaultRadius = 0.0f;
  float intervalRadius = 0.0f;
  float defaultSpeed = 0.0f;
  float intervalSpeed = 0.0f;
  float defaultTimer = 0.0f;
  float intervalTimer = 0.0f;
  float defaultPoint = 0.0f;
  float intervalPoint = 0.0f;

  // Radius at a size level: defaultRadius + intervalRadius x level.
  float RadiusAt(int scaleLevel) const { return defaultRadius + intervalRadius * static_cast<float>(scaleLevel); }
  // Collect period at a timer level: defaultTimer + intervalTimer x level.
  float TimerAt(int timerLevel) const { return defaultTimer + intervalTimer * static_cast<float>(timerLevel); }
  // Point factor at a point level: defaultPoint + intervalPoint x level.
  float PointAt(int pointLevel) const { return defaultPoint + intervalPoint * static_cast<float>(pointLevel); }
  // Steering speed for a drag fraction t in [0, 1]: the increment grows every two size levels.
  float SpeedAt(float dragFraction, int scaleLevel) const {
    return defaultSpeed + dragFraction * intervalSpeed * static_cast<float>(scaleLevel / 2 + 1);
  }

  // Every field must be present as a number within its range (docs/content-ranges.md; among
  // them `defaultTimer` at least 1, since the countdown gauge divides by the collect period).
  // Says which field is wrong, and its range, otherwise.
  static std::optional<HoleData> Decode(const engine::json::Object& data, std::string* whyNot);
};
