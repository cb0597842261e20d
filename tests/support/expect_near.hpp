// Vectors compared component by component within a tolerance, for GoogleTest:
//   EXPECT_TRUE(sinkhole::test::VecNear(position, Vec3(0, 1, 2))) << "after the jump";
// On a miss the message gives both vectors and the largest difference; the failure is reported
// at the caller's line.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/core/math.hpp"

namespace sinkhole::test {

template <glm::length_t N, class T, glm::qualifier Q>
::testing::AssertionResult VecNear(const glm::vec<N, T, Q>& actual, const glm::vec<N, T, Q>& expected,
                                   T tolerance = T(1e-5)) {
  T worst = T(0);
  bool near = true;  // a NaN component is never near
  for (glm::length_t i = 0; i < N; ++i) {
    const T d = std::abs(actual[i] - expected[i]);
    near = near && d <= tolerance;
    worst = std::isnan(d) || d > worst ? d : worst;
  }
  if (near) return ::testing::AssertionSuccess();
  const auto text = [](const glm::vec<N, T, Q>& v) {
    std::ostringstream out;
    out.precision(9);
    out << '(';
    for (glm::length_t i = 0; i < N; ++i) out << (i ? ", " : "") << v[i];
    out << ')';
    return out.str();
  };
  return ::testing::AssertionFailure() << text(actual) << " is not within " << tolerance << " of " << text(expected)
                                       << " (off by " << worst << ")";
}

}  // namespace sinkhole::test
