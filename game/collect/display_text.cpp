// Countdown and upgrade-offer texts.
#include "game/collect/display_text.hpp"

#include <cstdio>

namespace collect {

std::string CountdownText(float seconds) {
  // Truncation toward zero, as a cast does; the clock never shows negative time.
  const long whole = seconds > 0.0f ? static_cast<long>(seconds) : 0L;
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::string PriceText(int price) { return std::to_string(price) + "$"; }

std::string LevelText(int shownLevel) {
  if (shownLevel <= kMaxBuyableLevel) return "Level" + std::to_string(shownLevel);
  return "Level Max";
}

}  // namespace collect
