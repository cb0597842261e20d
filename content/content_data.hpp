// The authored data the scenes are built from, as data assets under content/data: the stage
// (ground and level list), the figure kinds, the hole's tuning and the levels. Loaded once per
// process; bad data stops the load with a message that names the file and the field.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/json_record.hpp"
#include "game/collect/ground_layout.hpp"
#include "game/collect/hole_data.hpp"
#include "game/frame/shared_types.hpp"

namespace content {

// What a figure of one kind is like, on the ground and in a fight.
struct FigureKind {
  float size = 1.0f;  // edge of its box, world units
  int point = 1;      // points when received
  int hp = 10;
  int damage = 1;
  float speed = 1.0f;  // world units per second in the attack phase
};

struct FigureKinds {
  std::array<FigureKind, 3> kinds;  // by CharacterType
  const FigureKind& of(Mallow::CharacterType t) const { return kinds[static_cast<std::size_t>(t)]; }
  static std::optional<FigureKinds> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct LevelData {
  struct Figure {
    Mallow::CharacterType kind = Mallow::CharacterType::Mini;
    float x = 0.0f, z = 0.0f;  // on the ground
  };
  std::vector<Mallow::CharacterType> enemyTypes;
  std::vector<Figure> figures;
  static std::optional<LevelData> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct StageData {
  collect::GroundRect ground;
  std::vector<std::string> levels;  // resource paths of the levels, in play order
  static std::optional<StageData> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct GameContent {
  StageData stage;
  FigureKinds figures;
  HoleData hole;
  std::vector<LevelData> levels;
};

inline constexpr const char* kStagePath = "stage";
inline constexpr const char* kFiguresPath = "figures";
inline constexpr const char* kHoleDataPath = "hole_data";

// The game's content, loaded on first use from the run's engine::Resources (or content/data of
// the source tree when the run has none) and kept for the process. Null, with `whyNot` naming
// the file and what was wrong, when any of it is missing or malformed.
std::shared_ptr<const GameContent> LoadGameContent(std::string* whyNot = nullptr);

}  // namespace content
