// The test stage as a GoogleTest fixture.
#pragma once

#include <gtest/gtest.h>

#include "tests/game/collect/stage.hpp"

namespace collect_test {

class CollectStage : public ::testing::Test, public Stage {};

}  // namespace collect_test
