// The test stage as a GoogleTest fixture.
#pragma once

#include <gtest/gtest.h>

#include "tests/game/collect/stage.hpp"

namespace sinkhole::test::collect {

class CollectStage : public ::testing::Test, public Stage {};

}  // namespace sinkhole::test::collect
