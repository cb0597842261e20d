// Reading and checking the game's data files.
#include "content/game/game_data.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/storage/resources.hpp"

namespace content::game {

namespace {

using engine::json::Member;
using engine::json::Object;
using Mallow::CharacterType;

// Drives both the loops that read one entry per kind and the name matching in Kind. The stats
// slots go by the enum's value, so the order here only decides which kind's fault is reported
// first. A kind left out would keep its default stats and have its name refused.
constexpr CharacterType kKinds[] = {CharacterType::Mini, CharacterType::Medium, CharacterType::Big};
constexpr UpgradeType kUpgradeTypes[] = {UpgradeType::Scale, UpgradeType::Timer, UpgradeType::Point};

// Returns false whatever happens, so a check can end in `return Fail(...)`. Callers that return a
// pointer or an optional put it before a comma and give their own empty value after it. A null
// `whyNot` just drops the message.
bool Fail(std::string* whyNot, std::string message) {
  if (whyNot) *whyNot = std::move(message);
  return false;
}

std::string Quoted(std::string_view name) { return "member \"" + std::string(name) + "\""; }

// Required members: absent, of the wrong kind or outside [lo, hi] is a fault, said with the
// member's name (and the range).
bool Float(const Object& o, const char* name, float lo, float hi, float& out, std::string* whyNot) {
  const Member m = engine::json::ReadFloatIn(o, name, lo, hi, out, whyNot);
  // Absence gets its message here; a wrong kind or range was already described through `whyNot` by
  // the reader.
  if (m == Member::Absent) return Fail(whyNot, Quoted(name) + " is missing");
  return m == Member::Read;
}
bool Int(const Object& o, const char* name, int lo, int hi, int& out, std::string* whyNot) {
  // Read through a copy of the exact type the reader fills; an absent member returns before `out`
  // is touched.
  std::int32_t v = out;
  const Member m = engine::json::ReadInt32In(o, name, lo, hi, v, whyNot);
  if (m == Member::Absent) return Fail(whyNot, Quoted(name) + " is missing");
  out = v;
  return m == Member::Read;
}
bool String(const Object& o, const char* name, std::string& out, std::string* whyNot) {
  const Member m = engine::json::ReadString(o, name, out, whyNot);
  if (m == Member::Absent) return Fail(whyNot, Quoted(name) + " is missing");
  return m == Member::Read;
}
// An array's length within [lo, hi].
bool Count(const Object& array, const char* name, std::size_t lo, std::size_t hi, std::string* whyNot) {
  // Both ends are allowed: with 1 to 1000, an empty array is refused and one of 1000 entries
  // passes.
  if (array.size() >= lo && array.size() <= hi) return true;
  return Fail(whyNot, Quoted(name) + " has " + std::to_string(array.size()) + " entries, " +
                          engine::json::OutsideRange(double(lo), double(hi)));
}
// The result points into `o` and owns nothing, so it is good only while the parsed document lives
// unchanged. Null means the message is already written, and the caller has only to give up.
const Object* Child(const Object& o, const char* name, bool array, std::string* whyNot) {
  auto it = o.find(name);
  if (it == o.end()) {
    Fail(whyNot, Quoted(name) + " is missing");
    return nullptr;
  }
  if (array ? !it->is_array() : !it->is_object()) {
    Fail(whyNot, Quoted(name) + " should be " + (array ? "an array" : "an object") + ", not " +
                     engine::json::KindName(*it));
    return nullptr;
  }
  return &*it;
}
// The match is exact, case included: "mini" is refused. A value that isn't a string falls through
// to the same message. `where` has to be the full place, since the message starts with it and
// callers don't wrap this in In.
bool Kind(const Object& value, const std::string& where, CharacterType& out, std::string* whyNot) {
  if (value.is_string())
    for (CharacterType t : kKinds)
      if (value.get<std::string>() == Mallow::ToString(t)) {
        out = t;
        return true;
      }
  return Fail(whyNot, where + " is " + engine::json::Excerpt(value) + ", not one of \"Mini\", \"Medium\", \"Big\"");
}
// Prefixes the message of a nested read with where it was.
bool In(const std::string& where, bool ok, std::string* whyNot) {
  // The nested read is an argument, so it has run and left its message by the time this line adds
  // to it. Wrapped twice, a fault reads outermost first: `player: Mini: member "hp" is missing`.
  if (!ok && whyNot) *whyNot = where + ": " + *whyNot;
  return ok;
}

bool Stats(const Object& side, CharacterType t, FigureStats& s, std::string* whyNot) {
  const Object* o = Child(side, std::string(Mallow::ToString(t)).c_str(), false, whyNot);
  if (!o) return false;
  const std::string where(Mallow::ToString(t));
  // The && chain stops at the first bad field, so its message isn't overwritten by a later one.
  // `s` may then be half filled, which does no harm because Decode drops the whole table.
  return In(where,
            Float(*o, "size", kFigureSize.min, kFigureSize.max, s.size, whyNot) &&
                Int(*o, "point", kFigurePoint.min, kFigurePoint.max, s.point, whyNot) &&
                Int(*o, "hp", kFigureHp.min, kFigureHp.max, s.hp, whyNot) &&
                Int(*o, "damage", kFigureDamage.min, kFigureDamage.max, s.damage, whyNot) &&
                Float(*o, "speed", kFigureSpeed.min, kFigureSpeed.max, s.speed, whyNot),
            whyNot);
}

}  // namespace

std::optional<FighterTable> FighterTable::Decode(const Object& data, std::string* whyNot) {
  FighterTable t;
  for (const bool isPlayer : {true, false}) {
    const char* sideName = isPlayer ? "player" : "enemy";
    const Object* side = Child(data, sideName, false, whyNot);
    if (!side) return std::nullopt;
    // The kind's enum value is the index into a three-slot array, the same indexing
    // FighterTable::of uses, so the values have to stay within 0 to 2.
    for (CharacterType k : kKinds)
      if (!In(sideName, Stats(*side, k, (isPlayer ? t.player : t.enemy)[static_cast<std::size_t>(k)], whyNot), whyNot))
        return std::nullopt;
  }
  return t;
}

std::optional<UpgradeTable> UpgradeTable::Decode(const Object& data, std::string* whyNot) {
  UpgradeTable t;
  for (UpgradeType type : kUpgradeTypes) {
    const std::string name(ToString(type));
    const Object* o = Child(data, name.c_str(), false, whyNot);
    if (!o) return std::nullopt;
    UpgradeOffer& offer = t.offers[static_cast<std::size_t>(type)];
    // Set from the loop and not read from the file: a default offer says Scale, so without this
    // the Timer and Point slots would carry the wrong type.
    offer.type = type;
    if (!In(name, String(*o, "caption", offer.caption, whyNot) &&
                      Int(*o, "price", kUpgradePrice.min, kUpgradePrice.max, offer.price, whyNot), whyNot))
      return std::nullopt;
  }
  const Object* dim = Child(data, "lowlightColor", true, whyNot);
  if (!dim) return std::nullopt;
  // Length and types are settled before the loop below indexes four entries and converts each to a
  // number.
  if (dim->size() != 4 || !std::all_of(dim->begin(), dim->end(), [](const Object& v) { return v.is_number(); }))
    return Fail(whyNot, "member \"lowlightColor\" should be four numbers (r, g, b, a)"), std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const double c = (*dim)[i].get<double>();
    // Tested as a double, before narrowing: 1.00000001 is refused here, though as a float it would
    // round to exactly 1 and pass.
    if (!(c >= 0.0 && c <= 1.0))
      return Fail(whyNot, "member \"lowlightColor[" + std::to_string(i) + "]\" is " + engine::json::Excerpt((*dim)[i]) +
                              ", " + engine::json::OutsideRange(0, 1)),
             std::nullopt;
    t.lowlightColor[static_cast<int>(i)] = static_cast<float>(c);
  }
  return t;
}

std::optional<GroundData> GroundData::Decode(const Object& data, std::string* whyNot) {
  GroundData g;
  // A reference, so the reads below fill `g` itself. Their ranges keep each minimum at -0.5 or
  // less and each maximum at 0.5 or more, so the rectangle can't be inverted and is at least one
  // unit wide each way.
  collect::GroundRect& r = g.rect;
  // The hole starts at the origin: the rectangle holds it with half a unit to spare each way.
  if (!Float(data, "minX", -kMaxGroundExtent, -0.5f, r.minX, whyNot) ||
      !Float(data, "maxX", 0.5f, kMaxGroundExtent, r.maxX, whyNot) ||
      !Float(data, "minZ", -kMaxGroundExtent, -0.5f, r.minZ, whyNot) ||
      !Float(data, "maxZ", 0.5f, kMaxGroundExtent, r.maxZ, whyNot) ||
      !Int(data, "holeSegments", kHoleSegments.min, kHoleSegments.max, g.holeSegments, whyNot))
    return std::nullopt;
  return g;
}

std::optional<LevelDef> LevelDef::Decode(const Object& data, std::string* whyNot) {
  LevelDef level;
  const Object* enemies = Child(data, "enemyTypes", true, whyNot);
  // Looked up only if the enemies were found, which keeps the first fault's message. A non-null
  // `figures` therefore implies a non-null `enemies`, and the test below relies on that when it
  // dereferences both.
  const Object* figures = enemies ? Child(data, "figures", true, whyNot) : nullptr;
  if (!figures || !Count(*enemies, "enemyTypes", 1, kMaxLevelEnemies, whyNot) ||
      !Count(*figures, "figures", 1, kMaxLevelFigures, whyNot))
    return std::nullopt;
  for (std::size_t i = 0; i < enemies->size(); ++i) {
    CharacterType t{};
    if (!Kind((*enemies)[i], "enemyTypes[" + std::to_string(i) + "]", t, whyNot)) return std::nullopt;
    level.enemyTypes.push_back(t);
  }
  for (std::size_t i = 0; i < figures->size(); ++i) {
    const Object& f = (*figures)[i];
    const std::string where = "figures[" + std::to_string(i) + "]";
    if (!f.is_object()) return Fail(whyNot, where + " should be an object"), std::nullopt;
    LevelDef::Figure figure;
    auto kind = f.find("kind");
    if (kind == f.end()) return Fail(whyNot, where + ": member \"kind\" is missing"), std::nullopt;
    if (!Kind(*kind, where + ".kind", figure.kind, whyNot)) return std::nullopt;
    // Only the widest limits are checked here, as a level is decoded without its ground.
    // FiguresOnGround later holds each figure to the actual rectangle.
    if (!In(where, Float(f, "x", -kMaxGroundExtent, kMaxGroundExtent, figure.x, whyNot) &&
                       Float(f, "z", -kMaxGroundExtent, kMaxGroundExtent, figure.z, whyNot), whyNot))
      return std::nullopt;
    level.figures.push_back(figure);
  }
  return level;
}

namespace {

// Reads `<root>/<path>.json` and decodes it; the message names the file.
template <class T>
bool ReadAsset(const std::filesystem::path& root, const std::string& path, T& out, std::string* error) {
  const std::filesystem::path file = root / (path + ".json");
  std::error_code ec;
  // With an error code this doesn't throw. If the size can't be had, the limit is skipped and the
  // open below reports an unreadable file.
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (!ec && bytes > kMaxDataFileBytes)
    return Fail(error, file.string() + ": " + std::to_string(bytes) + " bytes, more than a data file may have (" +
                           std::to_string(kMaxDataFileBytes) + ")");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(error, file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  std::optional<T> asset = DecodeDataText<T>(text.str(), &why);
  if (!asset) return Fail(error, file.string() + ": " + why);
  // `out` is written only once the whole file has decoded, so a failed read leaves it as it was.
  out = std::move(*asset);
  return true;
}

// Every figure of `level` on the ground's rectangle.
bool FiguresOnGround(const LevelDef& level, const collect::GroundRect& r, std::string* whyNot) {
  for (std::size_t i = 0; i < level.figures.size(); ++i) {
    const LevelDef::Figure& f = level.figures[i];
    const std::string where = "figures[" + std::to_string(i) + "]: member ";
    // The edges count as ground: a figure at exactly maxX passes.
    if (!(f.x >= r.minX && f.x <= r.maxX))
      return Fail(whyNot, where + "\"x\" is " + std::to_string(f.x) + ", off the ground (" +
                              engine::json::OutsideRange(r.minX, r.maxX) + ", from ground.json)");
    if (!(f.z >= r.minZ && f.z <= r.maxZ))
      return Fail(whyNot, where + "\"z\" is " + std::to_string(f.z) + ", off the ground (" +
                              engine::json::OutsideRange(r.minZ, r.maxZ) + ", from ground.json)");
  }
  return true;
}

// level_NN.json files of `root`/levels, by NN.
std::vector<std::string> LevelFiles(const std::filesystem::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  // The whole name must match, with a nonzero digit somewhere in the number: level_1, level_01 and
  // level_10 pass, level_00 and level_01_old don't.
  static const std::regex kName("level_0*[1-9][0-9]*\\.json");  // numbered from 01
  // A missing folder sets `ec` and gives an empty loop instead of an exception; LoadGameData then
  // fails because it has no levels.
  for (const auto& entry : std::filesystem::directory_iterator(root / "levels", ec))
    if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), kName))
      names.push_back(entry.path().stem().string());
  // Directory order is unspecified, and sorting as text would put level_10 before level_9.
  // Skipping the six characters of "level_" compares the numbers, 9 before 10.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::stoll(a.substr(6)) < std::stoll(b.substr(6));
  });
  return names;
}

// A run's data, as its runtime keeps it.
struct RunGameData {
  // Null both before the first load and after a failed one; `tried` tells the two apart.
  std::shared_ptr<const GameData> data;
  bool tried = false;  // set, or the default load was tried
};

}  // namespace

std::filesystem::path DefaultDataRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("SINKHOLE_DATA_DIR"); dir && *dir) return dir;
  return engine::Resources::DefaultRoot();
}

std::shared_ptr<const GameData> LoadGameData(const std::filesystem::path& root, std::string* error) {
  auto data = std::make_shared<GameData>();
  data->root = root;
  // Stops at the first file that fails. The ground has to be in before the levels, whose figures
  // are checked against its rectangle below.
  if (!ReadAsset(root, "hole_data", data->hole, error) || !ReadAsset(root, "fighters", data->fighters, error) ||
      !ReadAsset(root, "upgrades", data->upgrades, error) || !ReadAsset(root, "ground", data->ground, error))
    return nullptr;
  for (const std::string& name : LevelFiles(root)) {
    LevelDef level;
    if (!ReadAsset(root, "levels/" + name, level, error)) return nullptr;
    std::string why;
    if (!FiguresOnGround(level, data->ground.rect, &why))
      return Fail(error, (root / "levels" / (name + ".json")).string() + ": " + why), nullptr;
    // Decode sees only the text, so the name comes from the file's stem. The list is already
    // sorted by number, which makes push order play order.
    level.name = name;
    data->levels.push_back(std::move(level));
  }
  if (data->levels.empty()) return Fail(error, (root / "levels").string() + ": no level_NN.json file"), nullptr;
  return data;
}

void SetGameData(engine::Runtime& runtime, std::shared_ptr<const GameData> data) {
  RunGameData& run = runtime.State<RunGameData>();
  run.data = std::move(data);
  // Marked even if `data` is null, so GameDataOf won't replace what was set with the default
  // folder's data.
  run.tried = true;
}

std::shared_ptr<const GameData> GameDataOf(engine::Runtime& runtime) {
  RunGameData& run = runtime.State<RunGameData>();
  if (!run.tried) {
    // Marked before loading, so a failure is logged once and later calls return null without
    // reading the files again.
    run.tried = true;
    std::string error;
    run.data = LoadGameData(DefaultDataRoot(), &error);
    if (!run.data) engine::log::Error(error);
  }
  return run.data;
}

}  // namespace content::game
