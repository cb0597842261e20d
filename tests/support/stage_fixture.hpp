// A frame loop and a scheduler over a few systems: enough of a stage to drive one service.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/frame_loop.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/frame/master_system.hpp"

namespace sinkhole::test {

class StageFixture : public ::testing::Test {
 protected:
  StageFixture() { Mallow::ECSDefinition::Init(); }

  // Builds the scheduler over `systems` (in that order) and returns the first one, typed.
  template <class First, class... Rest>
  First* Build() {
    std::vector<std::unique_ptr<Mallow::AGameSystem>> systems;
    systems.push_back(std::make_unique<First>());
    (systems.push_back(std::make_unique<Rest>()), ...);
    auto* first = static_cast<First*>(systems.front().get());
    master = std::make_unique<Mallow::MasterSystem>(&stat, std::move(systems));
    return first;
  }

  Mallow::GameEvent& events() { return *master->gameEvent(); }

  engine::FrameLoop loop;
  Mallow::GameStat stat;
  std::unique_ptr<Mallow::MasterSystem> master;
};

}  // namespace sinkhole::test
