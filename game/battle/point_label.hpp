// The text of the points label: "+" and the points in fixed notation with one decimal ("+5.0").
#pragma once

#include <string>

namespace battle {

// "+" followed by `point` rounded to one digit after the decimal point. The point is always
// '.', whatever the process locale, so the label reads the same on every device.
std::string FormatPointLabel(float point);

}  // namespace battle
