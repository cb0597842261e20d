// A small stage for the battle tests: a scene with the parked hole, the battle systems in their
// schedule order behind the entity pool, figure and flight templates, attack buttons, and a trace of
// every event raised on the bus. With physics on, the engine's input, UI, physics and animation
// services run at their frame stages and the systems are updated from a behaviour, as in the game.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/frame_loop.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_system.hpp"
#include "game/battle/game_rule_system.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/event_trace.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/level.hpp"
#include "game/frame/master_system.hpp"
#include "game/services/pool_system.hpp"
#include "tests/support/headless_services.hpp"

namespace engine {
class AnimationClip;
class Button;
class Canvas;
class Text;
}  // namespace engine

namespace sinkhole::test::battle {

// Every raise on the bus, by name, with the frame it happened in.
struct Trace : Mallow::EventObserver {
  struct Raise {
    std::string name;
    long frame;
    std::vector<Mallow::TraceArg> args;
  };
  std::vector<Raise> raises;
  void OnEventRaised(std::string_view name, std::span<const Mallow::TraceArg> args) override;
  int Count(std::string_view name) const;
  // The names in order, keeping only those listed.
  std::vector<std::string> Only(std::initializer_list<std::string_view> names) const;
  // The frames in which `name` was raised (with an enum argument spelled `arg`, if given).
  std::vector<long> Frames(std::string_view name, std::string_view arg = {}) const;
};

struct FigureSpec {
  bool isPlayer = true;
  Mallow::CharacterType type = Mallow::CharacterType::Mini;
  int damage = 1;
  int maxHP = 3;
  float speed = 3.0f;
};

class BattleStage {
 public:
  explicit BattleStage(bool withEngineServices = false);
  ~BattleStage();

  // Templates and the panel, added before Start().
  const Mallow::EntityComponent* AddFigureTemplate(const FigureSpec& spec);
  const Mallow::EntityComponent* AddFlightTemplate(Mallow::CharacterType type, int point);
  AttackButton* AddAttackButton(Mallow::CharacterType type);

  // Builds the scheduler over the systems (the bus starts here) and the updater.
  void Start();
  // The attack phase's set-up as the game frame runs it: onStartEnding, then the phase starts.
  void StartAttackPhase();

  // One frame of the loop (engine stages and the systems' updates).
  void Frame(float deltaTime = 1.0f / 60.0f) { loop.Frame(deltaTime); }

  Mallow::GameEvent& bus() { return *master->gameEvent(); }
  Mallow::EntityManager& store() { return *master->entityManager(); }
  // The live figures of a side, in filing order.
  std::vector<CharacterComponent*> Figures(bool isPlayer);
  // Puts a figure on the field the way the rules do.
  CharacterComponent* SpawnFigure(Mallow::CharacterType type, engine::Vec3 position, bool isPlayer);

  engine::FrameLoop loop;
  std::unique_ptr<sinkhole::test::HeadlessServices> services;  // with engine services only
  engine::Scene* scene = nullptr;
  engine::SceneObject* hole = nullptr;
  engine::Canvas* canvas = nullptr;
  AttackUI* attackUI = nullptr;
  Level* level = nullptr;
  Mallow::GameStat stat;
  std::unique_ptr<Mallow::MasterSystem> master;
  Mallow::PoolSystem* pool = nullptr;
  GameRuleSystem* rules = nullptr;
  CharacterMovementSystem* movement = nullptr;
  Trace trace;

 private:
  std::vector<std::unique_ptr<engine::SceneObject>> templates_;
  std::shared_ptr<engine::AnimationClip> idle_, victory_;
};

}  // namespace sinkhole::test::battle
