// The points label's "f1" text: one decimal, ties rounded away from zero, no locale involved.
#include "game/battle/point_label.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace battle {

std::string FormatPointLabel(float point) {
  // A float times 10 is exact in a double (24 + 4 bits), so rounding it rounds the exact value.
  const double tenths = std::round(static_cast<double>(point) * 10.0);
  char buffer[64];
  buffer[0] = '+';
  if (!std::isfinite(tenths) || std::fabs(tenths) > 1e17) {
    const auto r = std::to_chars(buffer + 1, buffer + sizeof(buffer), static_cast<double>(point),
                                 std::chars_format::fixed, 1);
    return std::string(buffer, r.ptr);
  }
  const std::int64_t n = static_cast<std::int64_t>(tenths);
  char* p = buffer + 1;
  if (n < 0) *p++ = '-';  // a value that rounds to zero shows as "+0.0", never "+-0.0"
  const std::int64_t magnitude = std::llabs(n);
  p = std::to_chars(p, buffer + sizeof(buffer) - 2, magnitude / 10).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + magnitude % 10);
  return std::string(buffer, p);
}

}  // namespace battle
