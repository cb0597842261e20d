// SaveData's JSON form, and loading it from the store without ever losing an unreadable save.
#include "game/save/save_data.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/storage/json_record.hpp"
#include "engine/storage/key_value_store.hpp"

namespace Mallow {
namespace {

struct Field {
  const char* name;
  std::int32_t SaveData::*member;
  std::int32_t max;  // every member is at least 0
};
// Declaration order, which is the stored order.
constexpr Field kFields[] = {
    {"stageLevel", &SaveData::stageLevel, SaveData::kMaxStageLevel},
    {"scaleLevel", &SaveData::scaleLevel, SaveData::kMaxScaleLevel},
    {"timerLevel", &SaveData::timerLevel, SaveData::kMaxUpgradeLevel},
    {"pointLevel", &SaveData::pointLevel, SaveData::kMaxUpgradeLevel},
    {"coin", &SaveData::coin, SaveData::kMaxCoin},
};

// Fills `out` with every member that decodes, a member out of range set to the nearest bound;
// false (with `whyNot`) if anything did not decode or was out of range. `isObject` tells
// whether the text was a JSON object at all.
bool Decode(std::string_view text, SaveData& out, std::string* whyNot, bool* isObject = nullptr) {
  const std::optional<engine::json::Object> object = engine::json::ParseObject(text, whyNot);
  if (isObject) *isObject = object.has_value();
  if (!object) return false;
  bool whole = true;
  auto fault = [&](const std::string& why) {
    if (whyNot) *whyNot += (whole ? "" : "; ") + why;
    whole = false;
  };
  for (const Field& f : kFields) {
    std::string why;
    std::int32_t& value = out.*f.member;
    if (engine::json::ReadInt32(*object, f.name, value, &why) == engine::json::Member::Invalid) {
      fault(why);
    } else if (value < 0 || value > f.max) {
      const std::int32_t repaired = std::clamp<std::int32_t>(value, 0, f.max);
      fault("member \"" + std::string(f.name) + "\" is " + std::to_string(value) + ", outside 0 to " +
            std::to_string(f.max) + ", taken as " + std::to_string(repaired));
      value = repaired;
    }
  }
  return whole;
}

}  // namespace

void SaveData::AddCoins(std::int32_t amount) {
  coin = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{coin} + amount, 0, std::int64_t{kMaxCoin}));
}

void SaveData::AdvanceStage() {
  if (stageLevel < kMaxStageLevel) ++stageLevel;
}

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

SaveData SaveData::LoadOrNew(engine::KeyValueStore& store, const std::string& key, bool* mayOverwrite) {
  if (mayOverwrite) *mayOverwrite = true;
  using Status = engine::KeyValueStore::ReadStatus;
  const engine::KeyValueStore::ReadResult stored = store.Read(key);
  if (stored.status == Status::Missing) return SaveData{};
  if (stored.status == Status::Failed) {
    // The record may be there, unseen: a fresh record saved over it would lose it.
    if (mayOverwrite) *mayOverwrite = false;
    engine::log::Warning("save \"" + key + "\" could not be read from the store (" + store.lastError() +
                         "); going on with a new record, which is not saved over the stored one");
    return SaveData{};
  }
  const std::string& text = stored.value;
  SaveData record;
  std::string why;
  bool isObject = false;
  if (Decode(text, record, &why, &isObject)) return record;

  // Keep the text before anything can write over `key`: a later save would replace it.
  const std::string backup = BackupKey(key);
  const engine::KeyValueStore::ReadResult kept = store.Read(backup);
  const bool backedUp = (kept.status == Status::Found && kept.value == text) ||
                        (kept.status != Status::Failed && store.SetString(backup, text));
  if (!backedUp && mayOverwrite) *mayOverwrite = false;
  engine::log::Warning("save \"" + key + "\" could not be read (" + why + "); " +
                       (backedUp ? "its text is kept under \"" + backup + "\""
                                 : "its text could not be backed up, so it is not saved over") +
                       (isObject ? "; going on with the members that did decode" : "; going on with a new record"));
  return record;
}

bool SaveData::Store(engine::KeyValueStore& store, const std::string& key) const {
  return store.SetString(key, ToJson());
}

bool SaveData::Queue(engine::KeyValueStore& store, const std::string& key, std::function<void(bool)> done) const {
  return store.Queue(key, ToJson(), std::move(done));
}

}  // namespace Mallow
