// The game's authored data, as JSON files under the data folder (content/data by default):
//
//   hole_data.json        the hole's tuning (HoleData)
//   fighters.json         each side's figures by kind: points, hit points, damage, speed, size
//   upgrades.json         the three offers of the upgrade panel: caption and price per level
//   ground.json           the collect ground's rectangle and the hole's outline corners
//   levels/level_NN.json  one file per level, played in the order of NN from 01 (01, 02, ...)
//
// Everything is read and checked before the game starts: a missing field, a wrong type, a
// value outside its range (docs/content-ranges.md) or an unknown kind stops the load with one
// message naming the file and the field.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/storage/json_record.hpp"
#include "game/collect/ground_layout.hpp"
#include "game/collect/hole_data.hpp"
#include "game/events/shared_types.hpp"

namespace engine {
class Runtime;
}

namespace content::game {

// The valid range of each numeric field (docs/content-ranges.md lists them all, hole_data.json's
// included). Counts are bounded so that a level's scene fits in memory and in a frame's time;
// the scale benchmarks' 3,000 figures on a 60 x 60 ground and 500 fighters fit well inside.
template <class T>
struct Range {
  T min, max;
};
inline constexpr Range<float> kFigureSize{0.1f, 5.0f};
inline constexpr Range<int> kFigurePoint{0, 1000};
inline constexpr Range<int> kFigureHp{1, 10'000};         // with damage 1: 10,000 blows to fall
inline constexpr Range<int> kFigureDamage{1, 10'000};     // 0 on both sides: no fight ever ends
inline constexpr Range<float> kFigureSpeed{0.1f, 20.0f};
inline constexpr Range<int> kUpgradePrice{1, 1'000'000};
inline constexpr float kMaxGroundExtent = 100.0f;  // |minX|, |maxX|, |minZ|, |maxZ| and a figure's x, z
inline constexpr Range<int> kHoleSegments{3, 128};
inline constexpr std::size_t kMaxLevelFigures = 5000;
inline constexpr std::size_t kMaxLevelEnemies = 1000;
inline constexpr std::uintmax_t kMaxDataFileBytes = 4u << 20;  // a data file larger is refused unread

// One kind of figure on one side.
struct FigureStats {
  float size = 1.0f;   // height of the figure, world units (its footprint is about half of it)
  int point = 1;       // points when it falls into the hole (and given up when released)
  int hp = 10;
  int damage = 1;
  float speed = 1.0f;  // world units per second in the attack phase
};

struct FighterTable {
  std::array<FigureStats, 3> player;  // by CharacterType
  std::array<FigureStats, 3> enemy;
  const FigureStats& of(bool isPlayer, Mallow::CharacterType t) const {
    return (isPlayer ? player : enemy)[static_cast<std::size_t>(t)];
  }
  static std::optional<FighterTable> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct UpgradeOffer {
  UpgradeType type = UpgradeType::Scale;
  std::string caption;
  int price = 100;  // per level: level n costs n x price
};

struct UpgradeTable {
  std::array<UpgradeOffer, 3> offers;  // by UpgradeType
  engine::Vec4 lowlightColor{0.5f, 0.5f, 0.5f, 1.0f};
  static std::optional<UpgradeTable> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct GroundData {
  collect::GroundRect rect;
  int holeSegments = 32;
  static std::optional<GroundData> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct LevelDef {
  struct Figure {
    Mallow::CharacterType kind = Mallow::CharacterType::Mini;
    float x = 0.0f, z = 0.0f;  // on the ground
  };
  std::string name;  // "level_01"
  std::vector<Mallow::CharacterType> enemyTypes;
  std::vector<Figure> figures;
  static std::optional<LevelDef> Decode(const engine::json::Object& data, std::string* whyNot);
};

struct GameData {
  std::filesystem::path root;
  HoleData hole;
  FighterTable fighters;
  UpgradeTable upgrades;
  GroundData ground;
  std::vector<LevelDef> levels;  // in play order
};

// Parses `text` as one data file of type T (HoleData, FighterTable, UpgradeTable, GroundData,
// LevelDef) and checks it: the whole of a file's reading but the file itself. Nullopt with
// `whyNot` (the field, or the line and column of a syntax error) when the text is refused.
template <class T>
std::optional<T> DecodeDataText(std::string_view text, std::string* whyNot) {
  const std::optional<engine::json::Object> object = engine::json::ParseObject(text, whyNot);
  return object ? T::Decode(*object, whyNot) : std::nullopt;
}

// The data folder of this run: $SINKHOLE_DATA_DIR when set, else engine::Resources' default.
std::filesystem::path DefaultDataRoot();

// Reads and checks every file. Null with `error` = "<file>: <field> <what is wrong>" on the
// first fault.
std::shared_ptr<const GameData> LoadGameData(const std::filesystem::path& root, std::string* error);

// The data a run builds its scenes from, kept in its runtime: set by the app after a successful
// load. When unset the run's first use loads DefaultDataRoot() (tests), and null means that
// load failed (logged). Each run has its own; a run is used from its main thread only.
void SetGameData(engine::Runtime& runtime, std::shared_ptr<const GameData> data);
std::shared_ptr<const GameData> GameDataOf(engine::Runtime& runtime);

}  // namespace content::game
