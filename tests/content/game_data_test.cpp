// The game's data files: the real ones load and rise in difficulty; a broken file is refused
// with its name and the field that is wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "content/game/figure_model.hpp"
#include "content/game/game_data.hpp"

namespace content::stage {
namespace {

using Mallow::CharacterType;

std::filesystem::path SourceData() { return std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/data"; }

TEST(GameDataTest, TheGamesDataLoadsAndRisesInDifficulty) {
  std::string error;
  std::shared_ptr<const GameData> data = LoadGameData(SourceData(), &error);
  ASSERT_TRUE(data) << error;
  ASSERT_GE(data->levels.size(), 12u);
  for (std::size_t i = 0; i < data->levels.size(); ++i) {
    const LevelDef& l = data->levels[i];
    const std::string name = (i + 1 < 10 ? "level_0" : "level_") + std::to_string(i + 1);
    EXPECT_EQ(l.name, name) << "levels are played in the order of their numbers";
    for (const LevelDef::Figure& f : l.figures) {
      const collect::GroundRect& g = data->ground.rect;
      EXPECT_TRUE(f.x > g.minX && f.x < g.maxX && f.z > g.minZ && f.z < g.maxZ) << l.name << " " << f.x << "," << f.z;
    }
    if (i == 0) continue;
    const LevelDef& prev = data->levels[i - 1];
    EXPECT_GE(l.figures.size(), prev.figures.size()) << l.name;
    EXPECT_GE(l.enemyTypes.size(), prev.enemyTypes.size()) << l.name;
  }
  EXPECT_GE(data->levels.back().figures.size(), 300u) << "the largest level is the frame budget's case";
  // The kinds grow; the small ones drop through the first hole, the big ones need it grown.
  const auto size = [&](CharacterType t) { return data->fighters.of(true, t).size; };
  EXPECT_LT(size(CharacterType::Mini), size(CharacterType::Medium));
  EXPECT_LT(size(CharacterType::Medium), size(CharacterType::Big));
  EXPECT_TRUE(FitsThroughOpening(size(CharacterType::Medium), data->hole.RadiusAt(0)));
  EXPECT_FALSE(FitsThroughOpening(size(CharacterType::Big), data->hole.RadiusAt(0)));
  EXPECT_TRUE(FitsThroughOpening(size(CharacterType::Big), data->hole.RadiusAt(1)));
}

class TempData {
 public:
  TempData() {
    root_ = std::filesystem::temp_directory_path() / ("sinkhole-data-" + std::to_string(std::random_device{}()));
    std::filesystem::copy(SourceData(), root_, std::filesystem::copy_options::recursive);
  }
  ~TempData() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Write(const std::string& file, const std::string& text) { std::ofstream(root_ / file) << text; }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

TEST(GameDataTest, ABrokenFileIsRefusedWithItsNameAndField) {
  const std::string figure = R"({"kind": "Mini", "x": 1.0, "z": 2.0})";
  struct Case {
    const char* file;
    std::string text;
    std::vector<const char*> said;  // in the message, besides the file's name
  };
  const Case cases[] = {
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "z": 2.0}]})", {"figures[0]", "\"x\"", "missing"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": "1", "z": 2.0}]})", {"figures[0]", "\"x\"", "a string"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Giant", "x": 1, "z": 2}]})", {"figures[0].kind", "Giant"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini", 3], "figures": [)" + figure + "]}", {"enemyTypes[1]"}},
      {"levels/level_02.json", R"({"enemyTypes": "Mini", "figures": [)" + figure + "]}", {"enemyTypes", "an array"}},
      {"levels/level_02.json", R"({"enemyTypes": [], "figures": [)" + figure + "]}", {"enemyTypes", "at least one"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [)", {"not valid JSON"}},
      {"fighters.json", R"({"player": {}, "enemy": {}})", {"player", "Mini", "missing"}},
      {"upgrades.json", R"({"Scale": {"caption": "SIZE", "price": 1.5}, "Timer": {"caption": "T", "price": 1}, "Point": {"caption": "P", "price": 1}, "lowlightColor": [1,1,1,1]})",
       {"Scale", "\"price\""}},
      {"ground.json", R"({"minX": 5, "maxX": -5, "minZ": 0, "maxZ": 10, "holeSegments": 32})", {"maxX above minX"}},
      {"hole_data.json", R"({"defaultRadius": 1})", {"intervalRadius"}},
  };
  for (const Case& c : cases) {
    TempData data;
    data.Write(c.file, c.text);
    std::string error;
    EXPECT_EQ(LoadGameData(data.root(), &error), nullptr) << c.file << ": " << c.text;
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    for (const char* s : c.said) EXPECT_NE(error.find(s), std::string::npos) << "'" << s << "' in: " << error;
  }
}

TEST(GameDataTest, LevelsAreTheNumberedFilesFromOneInOrder) {
  TempData data;
  for (const auto& e : std::filesystem::directory_iterator(data.root() / "levels")) std::filesystem::remove(e.path());
  std::string error;
  EXPECT_EQ(LoadGameData(data.root(), &error), nullptr);
  EXPECT_NE(error.find("no level_NN.json"), std::string::npos) << error;

  const std::string level = R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": 1.0, "z": 2.0}]})";
  for (const char* name : {"level_10.json", "level_2.json", "level_01.json", "level_00.json", "notes.json", "level_3.txt"})
    data.Write(std::string("levels/") + name, level);
  std::shared_ptr<const GameData> loaded = LoadGameData(data.root(), &error);
  ASSERT_TRUE(loaded) << error;
  std::vector<std::string> names;
  for (const LevelDef& l : loaded->levels) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"level_01", "level_2", "level_10"}));
}

}  // namespace
}  // namespace content::stage
