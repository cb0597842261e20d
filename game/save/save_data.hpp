// The player's progress record and its stored JSON form in the key-value store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class KeyValueStore;
}

namespace Mallow {

struct SaveData {
  std::int32_t stageLevel = 0;  // index of the next level to play
  std::int32_t scaleLevel = 0;  // hole size level
  std::int32_t timerLevel = 0;  // collect-time level
  std::int32_t pointLevel = 0;  // point-magnification level
  std::int32_t coin = 0;        // coins owned

  // What the game can write into each member (every member is at least 0). The game itself
  // stops there: a stage cleared at kMaxStageLevel stays there, coins stop at kMaxCoin, the hole
  // stops growing at kMaxScaleLevel, and the upgrade panel sells levels up to kMaxUpgradeLevel
  // (shown as "Level Max"). These bounds keep every sum and product of a level or a price
  // within 32 bits.
  static constexpr std::int32_t kMaxStageLevel = 1'000'000;
  static constexpr std::int32_t kMaxUpgradeLevel = 9;    // timerLevel and pointLevel, as bought
  static constexpr std::int32_t kMaxScaleLevel = 100;    // bought to 9, then grown during stages
  static constexpr std::int32_t kMaxCoin = 1'000'000'000;

  // Adds `amount` coins (may be negative), staying within 0 and kMaxCoin.
  void AddCoins(std::int32_t amount);
  // The next level after a cleared stage, staying at kMaxStageLevel once there.
  void AdvanceStage();

  // {"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":0}: the members in
  // declaration order, no whitespace.
  std::string ToJson() const;

  // Members are taken by name: a missing one reads 0, others are ignored. Nullopt (with
  // `whyNot`) for text that is not a JSON object (nested deeper than engine::json::kMaxDepth
  // included) or has a member of the wrong kind or outside what the game can produce (above).
  static std::optional<SaveData> FromJson(std::string_view text, std::string* whyNot = nullptr);

  // The record stored under `key`, or a fresh one when the key is absent (nothing is written).
  // A stored text that does not decode is first copied to BackupKey(key) and a warning logged;
  // the members that did decode are kept, a member out of range is set to the nearest value the
  // game can produce, the others read 0 (a fresh record when the text is not a JSON object).
  //
  // `mayOverwrite` (when given) tells whether the caller may later write its record over `key`:
  // false, with a warning, when the store could not be read (it may hold a record nobody has
  // seen) or an unreadable text could not be backed up; the record is then a fresh one.
  static SaveData LoadOrNew(engine::KeyValueStore& store, const std::string& key, bool* mayOverwrite = nullptr);

  // Writes ToJson() under `key`; false (and an error in the log) if the store refused it.
  bool Store(engine::KeyValueStore& store, const std::string& key) const;
  // Queues that write (a frame's save: the disk is not waited for); `done` hears its outcome
  // on a later frame (engine::KeyValueStore::WriteDone). False only if the store is not open.
  bool Queue(engine::KeyValueStore& store, const std::string& key, std::function<void(bool)> done = {}) const;

  // Where LoadOrNew keeps a stored text it could not read: "<key>.unreadable".
  static std::string BackupKey(const std::string& key) { return key + ".unreadable"; }

  bool operator==(const SaveData&) const = default;
};

}  // namespace Mallow
