// The texts the collect phase shows: the countdown, and an upgrade offer's price and level.
#pragma once

#include <string>

namespace collect {

// Whole seconds as minutes:seconds, the seconds always two digits: 45.7 -> "0:45",
// 60 -> "1:00", 125 -> "2:05". The fraction is dropped; a negative time shows as "0:00".
std::string CountdownText(float seconds);

// A price as a decimal integer followed by "$": 300 -> "300$".
std::string PriceText(int price);

// "Level" and the shown level without a space ("Level3") up to 9; "Level Max" above.
std::string LevelText(int shownLevel);

// The highest shown level that can still be bought; the next one is shown as "Level Max".
inline constexpr int kMaxBuyableLevel = 9;

}  // namespace collect
