// The upgrade panel: offers, prices and levels, affordability, purchases and the start button.
#include "tests/game/collect/collect_stage.hpp"

namespace {

using namespace sinkhole::test::collect;

// Tests write their values into save() before booting, then read the result from the panel, the
// save record and the two recording lists. The offers checked here are consistent with a price of
// step times offered level, with steps of 100 for Scale, 150 for Timer and 200 for Point.
class Upgrades : public CollectStage {
 protected:
  // Gives nullptr when no button has the type. The callers dereference the result unchecked, so
  // the panel must hold a button for each type they ask for.
  UpgradeButton* Offer(UpgradeType type) const {
    for (UpgradeButton* b : upgradeUI->upgradeButtons)
      if (b->upgradeType == type) return b;
    return nullptr;
  }
  // The listeners are added after Boot(), so whatever is raised while booting is not recorded and
  // both lists start empty.
  void BootRecording() {
    Boot();
    bus().onVribrate += [this](Mallow::HapticsType t) { vibrations.push_back(t); };
    bus().onHoleScaleLevelUp += [this] { raised.push_back(UpgradeType::Scale); };
    bus().onHoleTimerLevelUp += [this] { raised.push_back(UpgradeType::Timer); };
    bus().onHolePointLevelUp += [this] { raised.push_back(UpgradeType::Point); };
  }
  static bool Live(const UpgradeButton* b) { return b->button->interactable && b->button->enabled(); }
  // Raises the click event directly without consulting Live(), so a test can also press a dimmed
  // offer and see what its listeners do.
  void Click(UpgradeType type) { Offer(type)->button->onClick(); }

  std::vector<Mallow::HapticsType> vibrations;
  std::vector<UpgradeType> raised;
};

TEST_F(Upgrades, OffersShowTheNextLevelAndItsPrice) {
  save().scaleLevel = 2;
  save().timerLevel = 0;
  save().pointLevel = 9;
  save().coin = 300;
  BootRecording();
  EXPECT_TRUE(upgradeUI->sceneObject()->activeSelf());
  // The label shows the level on sale, one above the saved one: saved 2 gives "Level3" at 3 * 100
  // = 300.
  const UpgradeButton* size = Offer(UpgradeType::Scale);
  EXPECT_EQ(size->levelText->text, "Level3");
  EXPECT_EQ(size->pointText->text, "300$");
  EXPECT_TRUE(Live(size));  // 300 coins buy it exactly
  EXPECT_EQ(Offer(UpgradeType::Timer)->levelText->text, "Level1");
  EXPECT_EQ(Offer(UpgradeType::Timer)->pointText->text, "150$");
  // Saved level 9 is the top, so there is no next level to offer and the label changes to "Level
  // Max".
  const UpgradeButton* point = Offer(UpgradeType::Point);
  EXPECT_EQ(point->levelText->text, "Level Max");
  EXPECT_FALSE(Live(point));  // dimmed and not interactable: the UI no longer runs its clicks
  EXPECT_EQ(stat.currentCoin, 300);
  EXPECT_EQ(gamePlayUI->coinText->text, "300");
  for (const UpgradeButton* b : upgradeUI->upgradeButtons) EXPECT_TRUE(b->sceneObject()->activeSelf());
}

TEST_F(Upgrades, TheExactPriceBuysAndThenEveryOfferDims) {
  save().scaleLevel = 2;
  save().coin = 300;
  BootRecording();
  // Read while the 150 coin Timer offer is still affordable with 300 coins, so this is the
  // undimmed colour. After the purchase it would already be multiplied by lowlightColor.
  const engine::Vec4 before = Offer(UpgradeType::Timer)->levelText->color;
  Click(UpgradeType::Scale);
  EXPECT_EQ(save().scaleLevel, 3);
  EXPECT_EQ(save().coin, 0);
  EXPECT_EQ(stat.currentCoin, 0);
  EXPECT_EQ(gamePlayUI->coinText->text, "0");
  EXPECT_EQ(Offer(UpgradeType::Scale)->levelText->text, "Level4");
  EXPECT_EQ(Offer(UpgradeType::Scale)->pointText->text, "400$");
  // With 0 coins left, prices of 400, 150 and 200 are all out of reach, including those of the
  // offers that were not clicked.
  for (const UpgradeButton* b : upgradeUI->upgradeButtons) EXPECT_FALSE(Live(b)) << ToString(b->upgradeType);
  const UpgradeButton* timer = Offer(UpgradeType::Timer);
  EXPECT_EQ(timer->levelText->color, before * timer->lowlightColor);
  EXPECT_EQ(timer->typeText->color, engine::Vec4(1.0f) * timer->lowlightColor);
  EXPECT_EQ(raised, std::vector<UpgradeType>{UpgradeType::Scale});
  EXPECT_EQ(vibrations, std::vector<Mallow::HapticsType>{Mallow::HapticsType::Tiny});
}

TEST_F(Upgrades, ARefusedPurchaseDoesNothingAtAll) {
  save().coin = 120;
  BootRecording();
  UpgradeButton* point = Offer(UpgradeType::Point);  // 200$: too dear, dimmed
  EXPECT_FALSE(Live(point));
  // Calling the system directly bypasses the button, so the refusal must come from the system's
  // own test of 120 coins against 200.
  System<UpgradeSystem>()->OnSelectedUpgradeType(point);  // even called directly
  EXPECT_EQ(save().pointLevel, 0);
  EXPECT_EQ(save().coin, 120);
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(vibrations.empty());
  Offer(UpgradeType::Scale)->level = 11;  // beyond the top level: ignored even when affordable
  // The coins are held in both the save and the stat, so both are set. 5000 covers 11 * 100 =
  // 1100, which leaves the level as the only ground for refusal.
  save().coin = stat.currentCoin = 5000;
  System<UpgradeSystem>()->OnSelectedUpgradeType(Offer(UpgradeType::Scale));
  EXPECT_EQ(save().scaleLevel, 0);
  EXPECT_TRUE(vibrations.empty());
}

TEST_F(Upgrades, EachPurchaseRaisesItsLevelAndEventAndVibratesOnce) {
  // The second Timer level costs twice the first, so the purse goes 1000 - 150 - 200 - 300 = 350.
  save().coin = 1000;
  BootRecording();
  Click(UpgradeType::Timer);  // 150
  Click(UpgradeType::Point);  // 200
  Click(UpgradeType::Timer);  // 300
  EXPECT_EQ(save().timerLevel, 2);
  EXPECT_EQ(save().pointLevel, 1);
  EXPECT_EQ(save().coin, 350);
  EXPECT_EQ(raised, (std::vector<UpgradeType>{UpgradeType::Timer, UpgradeType::Point, UpgradeType::Timer}));
  EXPECT_EQ(vibrations.size(), 3u);
  EXPECT_FLOAT_EQ(holeComponent->collectPeriod, 40.0f);  // the hole answered at once
  EXPECT_EQ(holeComponent->countDownText->text, "0:40");
  EXPECT_FLOAT_EQ(holeComponent->pointMagnification, 1.5f);
  EXPECT_TRUE(Live(Offer(UpgradeType::Scale)));   // 100 <= 350
  EXPECT_FALSE(Live(Offer(UpgradeType::Timer)));  // 450 > 350
  Click(UpgradeType::Timer);  // too dear now: refused
  EXPECT_EQ(save().timerLevel, 2);
}

TEST_F(Upgrades, ASizePurchaseGrowsTheHoleAndBacksTheCameraOffWhileThePanelIsOpen) {
  save().coin = 100;
  BootRecording();
  Click(UpgradeType::Scale);
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.5f);
  // The scale is the diameter, twice the radius of 1.5.
  EXPECT_EQ(hole->transform().localScale(), Vec3(3.0f));
  // Sixty steps of 1/60 make one second of game time, because the camera's position is checked
  // only after it has had updates to move in.
  for (int i = 0; i < 60; ++i) master->OnUpdate(1.0f / 60.0f);
  // The distance is taken from the origin: about 14.14 + 2 = 16.14.
  EXPECT_NEAR(glm::length(cameraObject->transform().position()), std::sqrt(200.0f) + 2.0f, 1e-4f);
  EXPECT_TRUE(upgradeUI->sceneObject()->activeSelf());
}

TEST_F(Upgrades, TheTopLevelIsShownAsMaxAndCannotBeBought) {
  save().scaleLevel = 8;
  // Far more than any Scale price, so only the level limit can stop the second attempt.
  save().coin = 100000;
  BootRecording();
  EXPECT_EQ(Offer(UpgradeType::Scale)->levelText->text, "Level9");
  Click(UpgradeType::Scale);
  EXPECT_EQ(save().scaleLevel, 9);
  EXPECT_EQ(Offer(UpgradeType::Scale)->levelText->text, "Level Max");
  EXPECT_FALSE(Live(Offer(UpgradeType::Scale)));
  Offer(UpgradeType::Scale)->OnClicked();  // its purchase listener is gone
  EXPECT_EQ(save().scaleLevel, 9);
  EXPECT_EQ(vibrations.size(), 1u);
}

// A purchase never takes a level past what the save record holds, nor the coins below 0 or a
// price past 32 bits, whatever the button is told.
TEST_F(Upgrades, PurchasesStayWithinTheSaveRecordsBounds) {
  save().timerLevel = Mallow::SaveData::kMaxUpgradeLevel;
  save().scaleLevel = Mallow::SaveData::kMaxScaleLevel;
  save().coin = Mallow::SaveData::kMaxCoin;
  BootRecording();
  for (UpgradeType type : {UpgradeType::Timer, UpgradeType::Scale}) {
    UpgradeButton* offer = Offer(type);
    // The saved level is already at its bound. Raising the button's own level makes the offer look
    // buyable again, so the save's limit is what gets tested.
    offer->level = 10;  // as if still sold
    System<UpgradeSystem>()->OnSelectedUpgradeType(offer);
  }
  EXPECT_EQ(save().timerLevel, Mallow::SaveData::kMaxUpgradeLevel);
  EXPECT_EQ(save().scaleLevel, Mallow::SaveData::kMaxScaleLevel);
  EXPECT_EQ(save().coin, Mallow::SaveData::kMaxCoin);
  EXPECT_TRUE(vibrations.empty());

  UpgradeButton* point = Offer(UpgradeType::Point);
  point->level = 2'000'000;
  point->comsumePoint = 1'000'000;
  // 2,000,000 * 1,000,000 is 2 * 10^12, too large for 32 bits. The price stops at the largest int,
  // whereas a wrapped product would be -1454759936, a price that any purse could meet.
  EXPECT_EQ(point->price(), 2147483647);
}

TEST_F(Upgrades, OpeningShowsARandomChoiceWithoutRepeats) {
  Boot();
  // The same panel is opened again and again, so each opening must also undo the choice before it.
  // Asking for 5 shows the 3 offers there are.
  for (int picks : {0, 1, 2, 3, 5}) {
    upgradeUI->OnOpen(picks);
    int shown = 0;
    // A type picked twice would light one button twice and leave this count below the number of
    // picks, which is how a repeat is caught.
    for (const UpgradeButton* b : upgradeUI->upgradeButtons) shown += b->sceneObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, std::min(picks, 3)) << picks;
  }
  upgradeUI->OnClose();
  EXPECT_FALSE(upgradeUI->sceneObject()->activeSelf());
}

TEST_F(Upgrades, StartClosesThePanelAndStartsTheCollectPhase) {
  BootRecording();
  int moveStarts = 0;
  // Subscribed before the press, so exactly one start has to be counted.
  bus().onMoveStart += [&] { ++moveStarts; };
  EXPECT_FALSE(stat.isStarted);
  PressStart();
  EXPECT_FALSE(upgradeUI->sceneObject()->activeSelf());
  EXPECT_TRUE(stat.isStarted);
  EXPECT_EQ(moveStarts, 1);
}

}  // namespace
