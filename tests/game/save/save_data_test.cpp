// SaveData: the exact stored text, reading by member name, and loading from the store without
// losing a save that cannot be read.
#include "game/save/save_data.hpp"

#include <gtest/gtest.h>

#include "engine/storage/key_value_store.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/page_damage.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::log::Level;
using Mallow::SaveData;
using sinkhole::test::LogLines;
using sinkhole::test::PageDamage;
using sinkhole::test::TempDir;

// Pins down how a save record is written, decoded, bounded and recovered. FromJson is strict: one
// bad member refuses the whole text and gives a reason. LoadOrNew is lenient: from the same kind
// of text it keeps the members it can use, logs one warning and copies the original under
// "GameSave.unreadable". The store tests run on a SaveStore fixture with a fresh file each, and
// check both the record returned and what the store holds afterwards.
constexpr const char* kNewRecord = R"({"stageLevel":0,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":0})";

TEST(SaveData, StoredTextIsExact) {
  EXPECT_EQ(SaveData{}.ToJson(), kNewRecord);
  // Members are in the order stageLevel, scaleLevel, timerLevel, pointLevel, coin. The lowest int
  // is written as a subtraction because 2147483648 does not fit an int. ToJson writes it as it is,
  // although FromJson would refuse a negative coin.
  const SaveData played{3, 2, 1, 4, -2147483647 - 1};
  EXPECT_EQ(played.ToJson(),
            R"({"stageLevel":3,"scaleLevel":2,"timerLevel":1,"pointLevel":4,"coin":-2147483648})");
  const SaveData top{SaveData::kMaxStageLevel, SaveData::kMaxScaleLevel, SaveData::kMaxUpgradeLevel,
                     SaveData::kMaxUpgradeLevel, SaveData::kMaxCoin};
  // FromJson returns an optional, so this comparison also fails when the text is refused.
  EXPECT_EQ(SaveData::FromJson(top.ToJson()), top);
}

TEST(SaveData, FromJsonTakesMembersByName) {
  struct Case { const char* text; SaveData expected; };
  // Member order and white space do not matter, absent members become 0 and unknown ones are
  // skipped: "coins":9 leaves coin at 0, since only the exact name counts.
  const Case cases[] = {
      {kNewRecord, {}},
      {"{}", {}},
      {R"({"stageLevel":7,"scaleLevel":2,"timerLevel":1,"coin":250})", {7, 2, 1, 0, 250}},
      {R"({"coin":5,"pointLevel":4,"stageLevel":1})", {1, 0, 0, 4, 5}},
      {R"({"stageLevel":2,"name":"x","extra":[1,{}],"coins":9})", {2, 0, 0, 0, 0}},
      {" {\n \"coin\" : 1000000000 } ", {0, 0, 0, 0, 1000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts non-empty to show that a successful decode clears the reason.
    std::string why = "stale";
    EXPECT_EQ(SaveData::FromJson(c.text, &why), c.expected);
    EXPECT_EQ(why, "");
  }
}

TEST(SaveData, FromJsonRefusesWhatItCannotDecode) {
  struct Case { const char* text; const char* why; };
  // Each reason is a fragment to look for in the message. Nothing is converted: "100", 1.5, true
  // and null are all refused. 2147483648 is one past the largest 32-bit value, so it fails on
  // width before any range is considered.
  const Case cases[] = {
      {"", "not valid JSON"},
      {R"({"stageLevel":1)", "not valid JSON"},
      {"[0,0,0,0,0]", "not an object"},
      {"12", "not an object"},
      {R"({"coin":"100"})", "\"coin\""},
      {R"({"coin":1.5})", "\"coin\""},
      {R"({"stageLevel":true})", "\"stageLevel\""},
      {R"({"scaleLevel":null})", "\"scaleLevel\""},
      {R"({"timerLevel":2147483648})", "32-bit"},
      {R"({"pointLevel":-99999999999})", "32-bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_EQ(SaveData::FromJson(c.text, &why), std::nullopt);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// Every member's edges: 0 and its top are taken, one past either and the 32-bit ends are not.
TEST(SaveData, FromJsonRefusesMembersOutsideWhatTheGameProduces) {
  const std::pair<const char*, std::int32_t> tops[] = {
      {"stageLevel", SaveData::kMaxStageLevel}, {"scaleLevel", SaveData::kMaxScaleLevel},
      {"timerLevel", SaveData::kMaxUpgradeLevel}, {"pointLevel", SaveData::kMaxUpgradeLevel},
      {"coin", SaveData::kMaxCoin}};
  for (const auto& [name, top] : tops) {
    for (const std::int64_t v : {std::int64_t{0}, std::int64_t{top}}) {
      const std::string text = "{\"" + std::string(name) + "\":" + std::to_string(v) + "}";
      EXPECT_TRUE(SaveData::FromJson(text)) << text;
    }
    // The values are 64-bit so that top + 1 cannot wrap. Both 32-bit ends fit the type, so they
    // must be refused for their range and not their width.
    for (const std::int64_t v : {std::int64_t{-1}, std::int64_t{top} + 1, std::int64_t{-2147483647 - 1}, std::int64_t{2147483647}}) {
      const std::string text = "{\"" + std::string(name) + "\":" + std::to_string(v) + "}";
      std::string why;
      EXPECT_EQ(SaveData::FromJson(text, &why), std::nullopt) << text;
      // For timerLevel, whose top is 9, the value -1 must give: "timerLevel" is -1, outside 0 to
      // 9.
      EXPECT_NE(why.find("\"" + std::string(name) + "\" is " + std::to_string(v) + ", outside 0 to " + std::to_string(top)),
                std::string::npos) << why;
    }
  }
}

TEST(SaveData, CoinsAndStageStayWithinTheirBoundsAsTheGameAddsToThem) {
  // Starts 60 coins below the top: adding 50 leaves 10 to spare, and adding 100 then stops at the
  // top instead of passing it by 90.
  SaveData s{SaveData::kMaxStageLevel - 1, 0, 0, 0, SaveData::kMaxCoin - 60};
  s.AddCoins(50);
  EXPECT_EQ(s.coin, SaveData::kMaxCoin - 10);
  s.AddCoins(100);
  EXPECT_EQ(s.coin, SaveData::kMaxCoin);
  // The plain sum would overflow 32 bits here, so the addition has to be bounded without wrapping
  // to a negative count.
  s.AddCoins(2147483647);
  EXPECT_EQ(s.coin, SaveData::kMaxCoin);
  s.AddCoins(-2147483647 - 1);
  EXPECT_EQ(s.coin, 0);
  s.AdvanceStage();
  EXPECT_EQ(s.stageLevel, SaveData::kMaxStageLevel);
  s.AdvanceStage();
  EXPECT_EQ(s.stageLevel, SaveData::kMaxStageLevel);
  EXPECT_TRUE(SaveData::FromJson(s.ToJson()));
}

// dir is declared before store, so the store is destroyed before the folder its file lies in. A
// failed Open is fatal in SetUp, which keeps the test body from running.
class SaveStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store.Open(dir / "store.db")) << store.lastError(); }
  TempDir dir;
  engine::KeyValueStore store;
};

// A missing key is an ordinary first run, not an unreadable record, so neither a record nor a
// backup may appear.
TEST_F(SaveStore, AbsentKeyGivesANewRecordAndWritesNothing) {
  EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave"), SaveData{});
  EXPECT_FALSE(store.Has("GameSave"));
  EXPECT_FALSE(store.Has("GameSave.unreadable"));
}

TEST_F(SaveStore, AFailedReadGivesANewRecordThatMayNotBeSavedOverTheStore) {
  const SaveData played{4, 1, 2, 3, 350};
  ASSERT_TRUE(played.Store(store, "GameSave"));
  bool mayOverwrite = false;
  EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave", &mayOverwrite), played);
  EXPECT_TRUE(mayOverwrite);
  {
    // The store stays open while its file is damaged, so the next load meets a failed read rather
    // than a missing key.
    PageDamage damage(dir / "store.db", 3);
    LogLines log;
    EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave", &mayOverwrite), SaveData{});
    // The record returned looks just like a first run's. Only this flag tells the caller that
    // saving it could replace progress still in the file, which the last lines read back once the
    // damage is undone.
    EXPECT_FALSE(mayOverwrite);
    ASSERT_EQ(log.Count(Level::Warning), 1);
    EXPECT_NE(log.lines.back().text.find("could not be read from the store"), std::string::npos) << log.lines.back().text;
    damage.Restore();
  }
  EXPECT_FALSE(store.Has("GameSave.unreadable")) << "nothing was read, so nothing is backed up";
  EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave", &mayOverwrite), played);
  EXPECT_TRUE(mayOverwrite);
}

TEST_F(SaveStore, StoreThenLoadRoundTrips) {
  const SaveData played{4, 1, 2, 3, 350};
  ASSERT_TRUE(played.Store(store, "GameSave"));
  EXPECT_EQ(store.GetString("GameSave"), played.ToJson());
  // A second store on the same file shows that the record reached the file and is not just held by
  // the first object.
  engine::KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "store.db"));
  EXPECT_EQ(SaveData::LoadOrNew(reopened, "GameSave"), played);
}

TEST_F(SaveStore, RecordWithoutPointLevelKeepsTheRest) {
  ASSERT_TRUE(store.SetString("GameSave", R"({"stageLevel":5,"scaleLevel":3,"timerLevel":2,"coin":120})"));
  LogLines log;
  EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave"), (SaveData{5, 3, 2, 0, 120}));
  EXPECT_TRUE(log.lines.empty());  // a missing member is no fault
  EXPECT_FALSE(store.Has("GameSave.unreadable"));
}

TEST_F(SaveStore, UnreadableRecordIsBackedUpBeforeAnythingOverwritesIt) {
  struct Case { std::string text; SaveData loaded; const char* why; };
  // Text that is no JSON object gives a new record. Otherwise each member is judged alone: one
  // that cannot be decoded becomes 0, as 1.5 and 99999999999 do while stageLevel stays 3, and one
  // out of range moves to the nearer bound, so pointLevel 10 becomes 9 and coin -5 becomes 0.
  const Case cases[] = {
      {"{\"stageLevel\":3,\"coin\":", {}, "not valid JSON"},
      {"[3,0,0,0,100]", {}, "not an object"},
      {R"({"stageLevel":3,"scaleLevel":1,"coin":"lots"})", {3, 1, 0, 0, 0}, "\"coin\""},
      {R"({"stageLevel":3,"timerLevel":1.5,"coin":99999999999})", {3, 0, 0, 0, 0}, "32-bit"},
      // Nested past the parser's bound: refused without recursing, a fresh record.
      {"{\"coin\":" + std::string(70'000, '[') + std::string(70'000, ']') + ",\"stageLevel\":5}", {}, "nested deeper"},
      // Out of range: the nearest value the game can produce, the rest kept.
      {R"({"stageLevel":4,"timerLevel":-9,"coin":120})", {4, 0, 0, 0, 120}, "\"timerLevel\" is -9, outside 0 to 9, taken as 0"},
      {R"({"stageLevel":2147483647,"scaleLevel":101,"timerLevel":2147483647,"pointLevel":10,"coin":-5})",
       {SaveData::kMaxStageLevel, SaveData::kMaxScaleLevel, SaveData::kMaxUpgradeLevel, SaveData::kMaxUpgradeLevel, 0},
       "\"pointLevel\" is 10"},
  };
  for (const Case& c : cases) {
    // Cut short because the nested case is over 140,000 characters long.
    SCOPED_TRACE(c.text.substr(0, 80));
    ASSERT_TRUE(store.SetString("GameSave", c.text));
    LogLines log;
    EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave"), c.loaded);
    // The cases share one store, so each load must also replace the backup left by the case
    // before.
    EXPECT_EQ(store.GetString("GameSave.unreadable"), c.text);
    EXPECT_EQ(store.GetString("GameSave"), c.text);  // loading does not write over it
    // One warning per load, even when several members are bad. Being fatal, it also guards the
    // lines[0] reads below.
    ASSERT_EQ(log.Count(Level::Warning), 1);
    EXPECT_NE(log.lines[0].text.find(c.why), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("GameSave.unreadable"), std::string::npos) << log.lines[0].text;
    EXPECT_LT(log.lines[0].text.size(), 600u) << "the warning quotes no more than excerpts";

    // The stage-end save replaces the record; the unreadable text stays in its backup.
    ASSERT_TRUE(c.loaded.Store(store, "GameSave"));
    EXPECT_EQ(store.GetString("GameSave.unreadable"), c.text);
    EXPECT_EQ(SaveData::LoadOrNew(store, "GameSave"), c.loaded);
  }
}

}  // namespace
