// SaveData's JSON form, and loading it from the store without ever losing an unreadable save.
#include "game/frame/save_data.hpp"

#include "engine/core/log.hpp"
#include "engine/storage/json_record.hpp"
#include "engine/storage/key_value_store.hpp"

namespace Mallow {
namespace {

struct Field {
  const char* name;
  std::int32_t SaveData::*member;
};
// Declaration order, which is the stored order.
constexpr Field kFields[] = {
    {"stageLevel", &SaveData::stageLevel}, {"scaleLevel", &SaveData::scaleLevel},
    {"timerLevel", &SaveData::timerLevel}, {"pointLevel", &SaveData::pointLevel},
    {"coin", &SaveData::coin},
};

// Fills `out` with every member that decodes; false (with `whyNot`) if anything did not.
// `isObject` tells whether the text was a JSON object at all.
bool Decode(std::string_view text, SaveData& out, std::string* whyNot, bool* isObject = nullptr) {
  const std::optional<engine::json::Object> object = engine::json::ParseObject(text, whyNot);
  if (isObject) *isObject = object.has_value();
  if (!object) return false;
  bool whole = true;
  for (const Field& f : kFields) {
    std::string why;
    if (engine::json::ReadInt32(*object, f.name, out.*f.member, &why) == engine::json::Member::Invalid) {
      if (whyNot) *whyNot += (whole ? "" : "; ") + why;
      whole = false;
    }
  }
  return whole;
}

}  // namespace

std::string SaveData::ToJson() const {
  engine::json::Object j;
  for (const Field& f : kFields) j[f.name] = this->*f.member;
  return engine::json::Dump(j);
}

std::optional<SaveData> SaveData::FromJson(std::string_view text, std::string* whyNot) {
  if (whyNot) whyNot->clear();
  SaveData record;
  if (!Decode(text, record, whyNot)) return std::nullopt;
  return record;
}

SaveData SaveData::LoadOrNew(engine::KeyValueStore& store, const std::string& key) {
  const std::optional<std::string> text = store.GetString(key);
  if (!text) return SaveData{};
  SaveData record;
  std::string why;
  bool isObject = false;
  if (Decode(*text, record, &why, &isObject)) return record;

  // Keep the text before anything can write over `key`: a later save would replace it.
  const std::string backup = BackupKey(key);
  const bool kept = store.GetString(backup) == *text || store.SetString(backup, *text);
  engine::log::Warning("save \"" + key + "\" could not be read (" + why + "); " +
                       (kept ? "its text is kept under \"" + backup + "\"" : "its text could not be backed up") +
                       (isObject ? "; going on with the members that did decode" : "; going on with a new record"));
  return record;
}

bool SaveData::Store(engine::KeyValueStore& store, const std::string& key) const {
  return store.SetString(key, ToJson());
}

}  // namespace Mallow
