// Decoding the content's data assets, and the one load of all of them.
#include "content/content_data.hpp"


#include "engine/scene/runtime.hpp"
#include "engine/storage/resources.hpp"

namespace content {

namespace {

using engine::json::Member;
using engine::json::Object;

// Turns parsed JSON into checked content records and gathers them into one GameContent. Each small
// reader checks one member and reports through Fail, and each Decode gives up at the first bad
// member with nullopt, so no half-filled record gets out. Load reads the stage before the levels,
// because the stage's list says which level files there are. LoadGameContent keeps the outcome,
// good or bad, in statics, so later calls get the same answer.
bool Fail(std::string* whyNot, std::string message) {
  if (whyNot) *whyNot = std::move(message);
  return false;
}

// A required number member.
bool Number(const Object& o, const char* name, float& out, std::string* whyNot) {
  std::string why;
  const Member m = engine::json::ReadFloat(o, name, out, &why);
  if (m == Member::Read) return true;
  return Fail(whyNot, m == Member::Absent ? std::string("missing \"") + name + "\"" : why);
}
// Reads into a 32-bit local first, so `out` keeps its old value unless the read succeeds.
bool Integer(const Object& o, const char* name, int& out, std::string* whyNot) {
  std::string why;
  std::int32_t v = 0;
  const Member m = engine::json::ReadInt32(o, name, v, &why);
  if (m == Member::Read) {
    out = v;
    return true;
  }
  return Fail(whyNot, m == Member::Absent ? std::string("missing \"") + name + "\"" : why);
}
// The match is exact, case included: "mini" in second place is refused as `enemyTypes[1] is
// "mini", not one of ...`, the quotes round the value coming from dump().
bool Kind(const Object& value, const std::string& where, Mallow::CharacterType& out, std::string* whyNot) {
  if (value.is_string()) {
    for (Mallow::CharacterType t : {Mallow::CharacterType::Mini, Mallow::CharacterType::Medium, Mallow::CharacterType::Big}) {
      if (value.get<std::string>() == Mallow::ToString(t)) {
        out = t;
        return true;
      }
    }
  }
  return Fail(whyNot, where + " is " + value.dump() + ", not one of \"Mini\", \"Medium\", \"Big\"");
}
// The result points into `o`, so it must not outlive it. An empty list is accepted here; null
// means the message has already been written.
const Object* Array(const Object& o, const char* name, std::string* whyNot) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_array()) {
    Fail(whyNot, std::string("\"") + name + "\" must be a list");
    return nullptr;
  }
  return &*it;
}

}  // namespace

std::optional<FigureKinds> FigureKinds::Decode(const Object& data, std::string* whyNot) {
  FigureKinds out;
  for (Mallow::CharacterType t : {Mallow::CharacterType::Mini, Mallow::CharacterType::Medium, Mallow::CharacterType::Big}) {
    const std::string name(Mallow::ToString(t));
    auto it = data.find(name);
    if (it == data.end() || !it->is_object()) {
      Fail(whyNot, "\"" + name + "\" must be an object");
      return std::nullopt;
    }
    // The enum's numeric value is the slot, the same one FigureKinds::of reads, so the three kinds
    // must keep the values 0 to 2.
    FigureKind& k = out.kinds[static_cast<std::size_t>(t)];
    std::string why;
    // The chain stops at the first failure, so `why` speaks of one member only, as in `Mini:
    // missing "hp"`.
    if (!Number(*it, "size", k.size, &why) || !Integer(*it, "point", k.point, &why) ||
        !Integer(*it, "hp", k.hp, &why) || !Integer(*it, "damage", k.damage, &why) ||
        !Number(*it, "speed", k.speed, &why)) {
      Fail(whyNot, name + ": " + why);
      return std::nullopt;
    }
    if (k.size <= 0.0f) {
      Fail(whyNot, name + ": \"size\" must be positive");
      return std::nullopt;
    }
  }
  return out;
}

std::optional<LevelData> LevelData::Decode(const Object& data, std::string* whyNot) {
  LevelData out;
  const Object* enemies = Array(data, "enemyTypes", whyNot);
  // Looked up only when the first list was found, so the first message is not overwritten and one
  // null test covers both.
  const Object* figures = enemies ? Array(data, "figures", whyNot) : nullptr;
  if (!figures) return std::nullopt;
  for (std::size_t i = 0; i < enemies->size(); ++i) {
    Mallow::CharacterType t{};
    if (!Kind((*enemies)[i], "enemyTypes[" + std::to_string(i) + "]", t, whyNot)) return std::nullopt;
    out.enemyTypes.push_back(t);
  }
  for (std::size_t i = 0; i < figures->size(); ++i) {
    const Object& f = (*figures)[i];
    const std::string where = "figures[" + std::to_string(i) + "]";
    Figure figure;
    std::string why;
    // `f` is const, so indexing it cannot create a missing key: this check has to come before
    // f["kind"].
    if (!f.is_object() || !f.contains("kind")) {
      Fail(whyNot, where + " needs a \"kind\"");
      return std::nullopt;
    }
    if (!Kind(f["kind"], where + ".kind", figure.kind, whyNot)) return std::nullopt;
    if (!Number(f, "x", figure.x, &why) || !Number(f, "z", figure.z, &why)) {
      Fail(whyNot, where + ": " + why);
      return std::nullopt;
    }
    out.figures.push_back(figure);
  }
  return out;
}

std::optional<StageData> StageData::Decode(const Object& data, std::string* whyNot) {
  StageData out;
  auto ground = data.find("ground");
  if (ground == data.end() || !ground->is_object()) {
    Fail(whyNot, "\"ground\" must be an object");
    return std::nullopt;
  }
  collect::GroundRect& g = out.ground;
  std::string why;
  if (!Number(*ground, "minX", g.minX, &why) || !Number(*ground, "maxX", g.maxX, &why) ||
      !Number(*ground, "minZ", g.minZ, &why) || !Number(*ground, "maxZ", g.maxZ, &why)) {
    Fail(whyNot, "ground: " + why);
    return std::nullopt;
  }
  // Equal edges are refused too: minX 5 with maxX 5 would be a ground of no width.
  if (g.maxX <= g.minX || g.maxZ <= g.minZ) {
    Fail(whyNot, "ground: the rectangle needs maxX > minX and maxZ > minZ");
    return std::nullopt;
  }
  const Object* levels = Array(data, "levels", whyNot);
  if (!levels) return std::nullopt;
  for (std::size_t i = 0; i < levels->size(); ++i) {
    if (!(*levels)[i].is_string()) {
      Fail(whyNot, "levels[" + std::to_string(i) + "] must be a resource path");
      return std::nullopt;
    }
    out.levels.push_back((*levels)[i].get<std::string>());
  }
  // An empty list gets through Array and the loop above, so it is caught here.
  if (out.levels.empty()) {
    Fail(whyNot, "\"levels\" needs at least one level");
    return std::nullopt;
  }
  return out;
}

namespace {

template <class T>
bool LoadInto(engine::Resources& resources, const std::string& path, T& out, std::string* whyNot) {
  // The loader logs why a file failed; the message here names the file for the caller.
  std::shared_ptr<const T> asset = resources.Load<T>(path);
  if (!asset) return Fail(whyNot, "content/data/" + path + ".json is missing or malformed (see the log)");
  out = *asset;
  return true;
}

std::shared_ptr<const GameContent> Load(std::string* whyNot) {
  engine::Runtime* run = engine::Runtime::CurrentOrNull();
  engine::Resources* registered = run ? run->GetService<engine::Resources>() : nullptr;
  std::optional<engine::Resources> local;
  // emplace() returns a reference into `local`, which is declared outside this expression so that
  // the fallback lasts until Load returns.
  engine::Resources& resources = registered ? *registered : local.emplace();
  auto c = std::make_shared<GameContent>();
  if (!LoadInto(resources, kStagePath, c->stage, whyNot) || !LoadInto(resources, kFiguresPath, c->figures, whyNot) ||
      !LoadInto(resources, kHoleDataPath, c->hole, whyNot))
    return nullptr;
  // Sized to the stage's list, so levels[i] always belongs to stage.levels[i]; a path listed twice
  // fills two entries.
  c->levels.resize(c->stage.levels.size());
  for (std::size_t i = 0; i < c->levels.size(); ++i)
    if (!LoadInto(resources, c->stage.levels[i], c->levels[i], whyNot)) return nullptr;
  return c;
}

}  // namespace

std::shared_ptr<const GameContent> LoadGameContent(std::string* whyNot) {
  static std::shared_ptr<const GameContent> loaded;
  static std::string failure;
  // A non-empty `failure` marks an attempt that failed and is not repeated, so every failing path
  // in Load must leave a message.
  if (!loaded && failure.empty()) {
    // Load writes to the static, not to `whyNot`, so the reason is kept even when the first caller
    // passed null.
    loaded = Load(&failure);
  }
  if (!loaded && whyNot) *whyNot = failure;
  return loaded;
}

}  // namespace content
