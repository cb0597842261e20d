// The game's data files: the real ones load and rise in difficulty; a broken file is refused
// with its name and the field that is wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/game/figure_model.hpp"
#include "content/game/game_data.hpp"
#include "game/collect/hole_data.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace content::game;

using Mallow::CharacterType;

// Tests the loading of the game's data at two levels. LoadGameData reads a whole directory and
// checks files against each other, such as figures against the ground; DecodeDataText checks one
// text by itself, which is enough for field ranges and counts. Tests that need a broken or special
// file write it into a temporary copy of the real data, so everything else in the directory stays
// valid. SINKHOLE_SOURCE_DIR must be set to the source tree, because the real data and the bench
// levels are found under it.
std::filesystem::path SourceData() { return std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/data"; }

TEST(GameDataTest, TheGamesDataLoadsAndRisesInDifficulty) {
  std::string error;
  std::shared_ptr<const GameData> data = LoadGameData(SourceData(), &error);
  ASSERT_TRUE(data) << error;
  ASSERT_GE(data->levels.size(), 12u);
  for (std::size_t i = 0; i < data->levels.size(); ++i) {
    const LevelDef& l = data->levels[i];
    // Pads to two digits: index 8 gives "level_09" and index 9 gives "level_10".
    const std::string name = (i + 1 < 10 ? "level_0" : "level_") + std::to_string(i + 1);
    EXPECT_EQ(l.name, name) << "levels are played in the order of their numbers";
    for (const LevelDef::Figure& f : l.figures) {
      const collect::GroundRect& g = data->ground.rect;
      // The comparison is strict, so a figure centred exactly on the ground's edge fails.
      EXPECT_TRUE(f.x > g.minX && f.x < g.maxX && f.z > g.minZ && f.z < g.maxZ) << l.name << " " << f.x << "," << f.z;
    }
    if (i == 0) continue;
    const LevelDef& prev = data->levels[i - 1];
    // Neighbouring levels may have equal counts, but a later level may not have fewer figures or
    // enemies than the one before it.
    EXPECT_GE(l.figures.size(), prev.figures.size()) << l.name;
    EXPECT_GE(l.enemyTypes.size(), prev.enemyTypes.size()) << l.name;
  }
  EXPECT_GE(data->levels.back().figures.size(), 300u) << "the largest level is the frame budget's case";
  // The kinds grow; the small ones drop through the first hole, the big ones need it grown.
  const auto size = [&](CharacterType t) { return data->fighters.of(true, t).size; };
  EXPECT_LT(size(CharacterType::Mini), size(CharacterType::Medium));
  EXPECT_LT(size(CharacterType::Medium), size(CharacterType::Big));
  // A balance rule across two files: new sizes in fighters.json or radii in hole_data.json must
  // still let Medium through at index 0, and Big at index 1 but not before.
  EXPECT_TRUE(FitsThroughOpening(size(CharacterType::Medium), data->hole.RadiusAt(0)));
  EXPECT_FALSE(FitsThroughOpening(size(CharacterType::Big), data->hole.RadiusAt(0)));
  EXPECT_TRUE(FitsThroughOpening(size(CharacterType::Big), data->hole.RadiusAt(1)));
}

// A private, writable copy of the game's data. Each instance has its own directory, so a file
// broken for one case cannot affect another.
class TempData {
 public:
  TempData() { std::filesystem::copy(SourceData(), root_.path(), std::filesystem::copy_options::recursive); }
  // Replaces the whole file, or creates it if its directory exists. The temporary stream closes at
  // the end of the statement, so the text is on disk before a following load reads it.
  void Write(const std::string& file, const std::string& text) { std::ofstream(root_ / file) << text; }
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  sinkhole::test::TempDir root_;
};

TEST(GameDataTest, ABrokenFileIsRefusedWithItsNameAndField) {
  const std::string figure = R"({"kind": "Mini", "x": 1.0, "z": 2.0})";
  struct Case {
    const char* file;
    std::string text;
    // Fragments rather than whole messages, so the wording between them may change freely.
    std::vector<const char*> said;  // in the message, besides the file's name
  };
  // The ground.json case has both minX and maxX out of range, and the hole_data.json case lacks
  // several fields; the message has to name at least minX and intervalRadius.
  const Case cases[] = {
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "z": 2.0}]})", {"figures[0]", "\"x\"", "missing"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": "1", "z": 2.0}]})", {"figures[0]", "\"x\"", "a string"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Giant", "x": 1, "z": 2}]})", {"figures[0].kind", "Giant"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini", 3], "figures": [)" + figure + "]}", {"enemyTypes[1]"}},
      {"levels/level_02.json", R"({"enemyTypes": "Mini", "figures": [)" + figure + "]}", {"enemyTypes", "an array"}},
      {"levels/level_02.json", R"({"enemyTypes": [], "figures": [)" + figure + "]}", {"enemyTypes", "outside 1 to 1000"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [)", {"not valid JSON"}},
      {"fighters.json", R"({"player": {}, "enemy": {}})", {"player", "Mini", "missing"}},
      {"upgrades.json", R"({"Scale": {"caption": "SIZE", "price": 1.5}, "Timer": {"caption": "T", "price": 1}, "Point": {"caption": "P", "price": 1}, "lowlightColor": [1,1,1,1]})",
       {"Scale", "\"price\""}},
      {"ground.json", R"({"minX": 5, "maxX": -5, "minZ": 0, "maxZ": 10, "holeSegments": 32})", {"\"minX\"", "is 5", "outside -100 to -0.5"}},
      {"hole_data.json", R"({"defaultRadius": 1})", {"intervalRadius"}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, or the file broken by the previous one would still be there and
    // could be the one reported.
    TempData data;
    data.Write(c.file, c.text);
    std::string error;
    EXPECT_EQ(LoadGameData(data.root(), &error), nullptr) << c.file << ": " << c.text;
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    for (const char* s : c.said) EXPECT_NE(error.find(s), std::string::npos) << "'" << s << "' in: " << error;
  }
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The empty braces make a default istreambuf_iterator, which marks the end of the stream. A file
  // that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The real file with the value at `pointer` replaced by the raw text `value`.
std::string WithValue(const char* file, const char* pointer, const std::string& value) {
  auto j = engine::json::Object::parse(ReadText(SourceData() / file));
  // A marker string goes in first because values such as NaN or 1e400 have to reach the decoder as
  // raw text, which a parsed number could not carry.
  j[engine::json::Object::json_pointer(pointer)] = "@@";
  std::string text = j.dump();
  // The four characters replaced are the marker and its two quotes, so the value ends up bare:
  // "minX":"@@" becomes "minX":5.
  text.replace(text.find("\"@@\""), 4, value);
  return text;
}

template <class T>
std::optional<T> Decoded(const std::string& text, std::string* why) {
  return DecodeDataText<T>(text, why);
}
using DecodeFn = bool (*)(const std::string&, std::string*);
// Reduces the result to a bool, so that decoders for different types share the one DecodeFn
// signature and fit in one table.
template <class T>
bool DecodesAs(const std::string& text, std::string* why) {
  return Decoded<T>(text, why).has_value();
}

// Each numeric field at its edges, just past them, and at what JSON cannot hold as a float.
TEST(GameDataTest, EveryNumericFieldIsTakenWithinItsRangeAndRefusedOutside) {
  struct Case {
    const char* file;
    DecodeFn decode;
    // A JSON pointer with indices from zero: "/figures/3/x" is the x of the fourth figure.
    const char* pointer;
    // The last key only, or key and index for an array element: "/player/Mini/size" is reported as
    // "size", "/lowlightColor/2" as "lowlightColor[2]".
    const char* field;  // as the message names it
    // Both limits serve twice, as the value put in the file and as text looked for in the message,
    // so they must be spelled as the message prints them: "1000000", not "1e6".
    const char* lo;
    const char* hi;
    std::vector<const char*> past;  // each refused with "outside <lo> to <hi>"
  };
  const Case cases[] = {
      {"hole_data.json", DecodesAs<HoleData>, "/defaultRadius", "defaultRadius", "0.1", "10", {"0.0999", "10.001", "0", "1e30"}},
      {"hole_data.json", DecodesAs<HoleData>, "/intervalRadius", "intervalRadius", "0", "0.5", {"-0.001", "0.501"}},
      {"hole_data.json", DecodesAs<HoleData>, "/defaultSpeed", "defaultSpeed", "0.1", "20", {"-5", "20.01", "1e30"}},
      {"hole_data.json", DecodesAs<HoleData>, "/intervalSpeed", "intervalSpeed", "0", "10", {"-0.1", "10.1"}},
      {"hole_data.json", DecodesAs<HoleData>, "/defaultTimer", "defaultTimer", "1", "600", {"0.99", "600.5", "0", "-3"}},
      {"hole_data.json", DecodesAs<HoleData>, "/intervalTimer", "intervalTimer", "0", "60", {"-1", "61"}},
      {"hole_data.json", DecodesAs<HoleData>, "/defaultPoint", "defaultPoint", "0.01", "100", {"0.0099", "101"}},
      {"hole_data.json", DecodesAs<HoleData>, "/intervalPoint", "intervalPoint", "0", "10", {"-0.5", "10.5"}},
      {"fighters.json", DecodesAs<FighterTable>, "/player/Mini/size", "size", "0.1", "5", {"0.09", "5.01", "1e4", "0"}},
      {"fighters.json", DecodesAs<FighterTable>, "/enemy/Big/point", "point", "0", "1000", {"-1", "1001"}},
      {"fighters.json", DecodesAs<FighterTable>, "/player/Medium/hp", "hp", "1", "10000", {"0", "10001", "1000000"}},
      {"fighters.json", DecodesAs<FighterTable>, "/enemy/Mini/damage", "damage", "1", "10000", {"0", "-1", "10001"}},
      {"fighters.json", DecodesAs<FighterTable>, "/enemy/Mini/speed", "speed", "0.1", "20", {"0", "20.5", "1e9"}},
      {"upgrades.json", DecodesAs<UpgradeTable>, "/Scale/price", "price", "1", "1000000", {"0", "-60", "1000001", "2147483647"}},
      {"upgrades.json", DecodesAs<UpgradeTable>, "/lowlightColor/2", "lowlightColor[2]", "0", "1", {"-0.01", "1.01"}},
      {"ground.json", DecodesAs<GroundData>, "/minX", "minX", "-100", "-0.5", {"-100.1", "-0.49", "5"}},
      {"ground.json", DecodesAs<GroundData>, "/maxX", "maxX", "0.5", "100", {"0.49", "100.1"}},
      {"ground.json", DecodesAs<GroundData>, "/minZ", "minZ", "-100", "-0.5", {"-101", "0"}},
      {"ground.json", DecodesAs<GroundData>, "/maxZ", "maxZ", "0.5", "100", {"0.4", "1e30"}},
      {"ground.json", DecodesAs<GroundData>, "/holeSegments", "holeSegments", "3", "128", {"2", "129", "100000", "2147483647"}},
      {"levels/level_01.json", DecodesAs<LevelDef>, "/figures/3/x", "x", "-100", "100", {"-100.5", "100.5"}},
      {"levels/level_01.json", DecodesAs<LevelDef>, "/figures/0/z", "z", "-100", "100", {"-1e30", "1e30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + c.pointer);
    std::string why;
    // Ranges include both ends: holeSegments takes 3 and 128, while 2 and 129 are refused below.
    for (const char* edge : {c.lo, c.hi}) EXPECT_TRUE(c.decode(WithValue(c.file, c.pointer, edge), &why)) << edge << ": " << why;
    for (const char* past : c.past) {
      EXPECT_FALSE(c.decode(WithValue(c.file, c.pointer, past), &why)) << past;
      // Starts matching at the field's name and includes its closing quote, as in minX" is 5, so a
      // message about a longer name that merely begins the same way does not pass.
      const std::string said = std::string(c.field) + "\" is ";
      EXPECT_NE(why.find(said), std::string::npos) << past << ": " << why;
      EXPECT_NE(why.find(std::string("outside ") + c.lo + " to " + c.hi), std::string::npos) << past << ": " << why;
    }
    // Floats JSON cannot hold: refused by the parser, with the place.
    for (const char* bad : {"1e400", "-1e400", "NaN", "Infinity"}) {
      // 1e400 is beyond a double's range of about 1.8e308, so it fails as a number; 1e30 in the
      // table above fits and gets the range message instead. NaN and Infinity are not JSON at all.
      EXPECT_FALSE(c.decode(WithValue(c.file, c.pointer, bad), &why)) << bad;
      EXPECT_NE(why.find("not valid JSON at line 1, column"), std::string::npos) << bad << ": " << why;
    }
  }
}

// Builds a level with the given counts, all Mini. Zero is allowed for either count and gives an
// empty array, which the lower bound is tested with.
std::string LevelText(std::size_t figures, std::size_t enemies, float spacing = 0.01f) {
  std::string text = R"({"enemyTypes": [)";
  for (std::size_t i = 0; i < enemies; ++i) text += i ? ",\"Mini\"" : "\"Mini\"";
  text += R"(], "figures": [)";
  for (std::size_t i = 0; i < figures; ++i) {
    // Fills rows of 58 along x. With spacing 1, figure 59 stands at x -28, z -8, and 3,000 figures
    // reach x 28 and z 42. The default spacing keeps even 100,000 within the decoder's -100 to
    // 100, so only the count can be refused.
    const float x = -29.0f + spacing * static_cast<float>(i % 58), z = -9.0f + spacing * static_cast<float>(i / 58);
    text += (i ? "," : "") + std::string(R"({"kind":"Mini","x":)") + std::to_string(x) + ",\"z\":" + std::to_string(z) + "}";
  }
  return text + "]}";
}

TEST(GameDataTest, CountsAreBoundedAndTheScaleLevelsStillLoad) {
  // A null `why` means the level must load; otherwise it is text the refusal must contain.
  struct Case { std::size_t figures, enemies; const char* why; };
  // Both limits are tried together at their full value, then each is passed by one. The positions
  // lie outside the game's own ground, which does not matter here because decoding a single level
  // does not look at ground.json.
  const Case cases[] = {
      {1, 1, nullptr},
      {kMaxLevelFigures, kMaxLevelEnemies, nullptr},
      {kMaxLevelFigures + 1, 1, "\"figures\" has 5001 entries, outside 1 to 5000"},
      {100'000, 1, "\"figures\" has 100000 entries"},
      {1, kMaxLevelEnemies + 1, "\"enemyTypes\" has 1001 entries, outside 1 to 1000"},
      {1, 100'000, "\"enemyTypes\" has 100000 entries"},
      {0, 1, "\"figures\" has 0 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.figures) + " figures, " + std::to_string(c.enemies) + " enemies");
    std::string why;
    const auto level = Decoded<LevelDef>(LevelText(c.figures, c.enemies), &why);
    EXPECT_EQ(level.has_value(), c.why == nullptr) << why;
    if (c.why) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }

  // The scale benchmarks' case, through the files: 3,000 figures on a 60 x 60 ground, 500 enemies.
  TempData data;
  // The grid would not fit the game's own ground of -12 to 12 by -8 to 28. This larger one
  // contains it, so the other levels in the copy stay valid.
  data.Write("ground.json", R"({"minX": -30, "maxX": 30, "minZ": -10, "maxZ": 50, "holeSegments": 32})");
  data.Write("levels/level_01.json", LevelText(3000, 500, 1.0f));
  std::string error;
  const std::shared_ptr<const GameData> loaded = LoadGameData(data.root(), &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->levels[0].figures.size(), 3000u);
  EXPECT_EQ(loaded->levels[0].enemyTypes.size(), 500u);
}

TEST(GameDataTest, HostileFilesAreRefusedWithTheFileNamed) {
  // Far past the nesting limit, so the parser has to stop at the limit instead of following the
  // brackets down.
  const std::string deep(100'000, '[');
  const std::string closed(100'000, ']');
  struct Case { const char* file; std::string text; std::vector<const char*> said; };
  // Column 104 follows from the limit of 64: three levels are open when the brackets start at
  // column 43, so the 61st, at column 103, is level 64 and the next one is too deep. In the last
  // case the stray 0.2 covers columns 20 to 22, and the error gives its end. The x of 12.5 is
  // within the field's own range and fails only against the ground, so that message names both
  // files.
  const Case cases[] = {
      {"levels/level_01.json", R"({"enemyTypes":["Mini"],"figures":[{"kind":)" + deep + closed + R"(,"x":0,"z":2}]})",
       {"nested deeper than 64 levels at line 1, column 104"}},
      {"fighters.json", deep, {"nested deeper"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": 12.5, "z": 2}]})",
       {"figures[0]", "\"x\"", "off the ground", "outside -12 to 12", "ground.json"}},
      {"levels/level_02.json", R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": 0, "z": -8.5}]})",
       {"figures[0]", "\"z\"", "outside -8 to 28"}},
      {"levels/level_03.json", std::string(kMaxDataFileBytes + 1, ' '), {"4194305 bytes"}},
      {"hole_data.json", "{\n  \"defaultRadius\": 0.75,\n  \"intervalRadius\" 0.2\n}", {"not valid JSON at line 3, column 22"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(": ") + c.text.substr(0, 60));
    TempData data;
    data.Write(c.file, c.text);
    std::string error;
    EXPECT_EQ(LoadGameData(data.root(), &error), nullptr);
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    for (const char* s : c.said) EXPECT_NE(error.find(s), std::string::npos) << "'" << s << "' in: " << error;
    // Keeps the message short whatever the input: the nested texts are 100,000 characters or more
    // and must not be echoed.
    EXPECT_LT(error.size(), 400u) << error.substr(0, 500);
  }
}

TEST(GameDataTest, LevelsAreTheNumberedFilesFromOneInOrder) {
  TempData data;
  // Empties the directory but keeps it, so the first load meets a levels folder with nothing in
  // it.
  for (const auto& e : std::filesystem::directory_iterator(data.root() / "levels")) std::filesystem::remove(e.path());
  std::string error;
  EXPECT_EQ(LoadGameData(data.root(), &error), nullptr);
  EXPECT_NE(error.find("no level_NN.json"), std::string::npos) << error;

  const std::string level = R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": 1.0, "z": 2.0}]})";
  // Written out of order, with and without zero padding. Sorting by text would put level_10 before
  // level_2; the expected order is by number. Gaps are allowed, while number 0, other names and
  // other extensions are passed over without an error.
  for (const char* name : {"level_10.json", "level_2.json", "level_01.json", "level_00.json", "notes.json", "level_3.txt"})
    data.Write(std::string("levels/") + name, level);
  std::shared_ptr<const GameData> loaded = LoadGameData(data.root(), &error);
  ASSERT_TRUE(loaded) << error;
  std::vector<std::string> names;
  for (const LevelDef& l : loaded->levels) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"level_01", "level_2", "level_10"}));
}

// The benchmark levels under content/bench, each laid over the game's data as make bench does:
// they load, hold the crowds the frame budgets are stated for, stand inside their ground and
// leave every figure room, so the crowd is at rest from the first frame.
TEST(GameDataTest, TheBenchLevelsLoadWithTheirCrowdsAtRest) {
  const std::filesystem::path bench = std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/bench";
  const struct {
    const char* name;
    std::size_t figures, enemies;
    // Extent along x only; the depth is not compared.
    float groundWidth;
  } cases[] = {{"collect_100", 100, 100, 24}, {"collect_1000", 1000, 100, 24}, {"collect_3000", 3000, 100, 60},
               {"attack_500", 200, 300, 24}};
  for (const auto& c : cases) {
    TempData data;
    // The game's own levels must go first, or they would be loaded beside the bench level and the
    // count of one below would fail.
    std::filesystem::remove_all(data.root() / "levels");
    // Overwriting has to be asked for, because the copy already holds the game's files and
    // std::filesystem::copy otherwise reports an existing target as an error.
    std::filesystem::copy(bench / c.name, data.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::string error;
    std::shared_ptr<const GameData> loaded = LoadGameData(data.root(), &error);
    ASSERT_TRUE(loaded) << c.name << ": " << error;
    ASSERT_EQ(loaded->levels.size(), 1u) << c.name;
    const LevelDef& level = loaded->levels[0];
    EXPECT_EQ(level.figures.size(), c.figures) << c.name;
    EXPECT_EQ(level.enemyTypes.size(), c.enemies) << c.name;
    const collect::GroundRect& g = loaded->ground.rect;
    EXPECT_FLOAT_EQ(g.maxX - g.minX, c.groundWidth) << c.name;
    const auto girth = [&](CharacterType t) { return FigureGirthRadius(loaded->fighters.of(true, t).size); };
    for (std::size_t i = 0; i < level.figures.size(); ++i) {
      const LevelDef::Figure& a = level.figures[i];
      const float r = girth(a.kind);
      // Takes the body's radius off each side, so the whole figure has to be inside, not just its
      // centre.
      ASSERT_TRUE(a.x - r > g.minX && a.x + r < g.maxX && a.z - r > g.minZ && a.z + r < g.maxZ)
          << c.name << " figures[" << i << "] stands over the ground's edge";
      // Starting at i + 1 visits each pair once and never compares a figure with itself; 3,000
      // figures make 4,498,500 pairs.
      for (std::size_t j = i + 1; j < level.figures.size(); ++j) {
        const LevelDef::Figure& b = level.figures[j];
        const float dx = a.x - b.x, dz = a.z - b.z, apart = r + girth(b.kind);
        // Compares squares to avoid a root: two radii of 0.3 need 0.6 between centres, so a
        // distance of 0.5 gives 0.25 < 0.36 and counts as touching. Exactly 0.6 apart is accepted.
        if (dx * dx + dz * dz < apart * apart) {
          ADD_FAILURE() << c.name << " figures[" << i << "] and [" << j << "] touch";
          // Stops at the first touching pair, since a crowded level could report thousands; the
          // remaining bench levels are then not checked in this run.
          return;
        }
      }
    }
  }
}

}  // namespace
