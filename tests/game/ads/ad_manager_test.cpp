// The ad manager on the local SDK stand-ins: the bring-up order, the empty-key path, the
// analytics settings, ad requests, the interstitial reload, survival across scene loads, and
// handlers that outlive their wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/desktop_ad_services.hpp"
#include "game/ads/install_ad_manager.hpp"
#include "game/ads/mediation_ad_manager.hpp"

namespace {

using engine::log::Level;
using Mallow::AdManager;
using Mallow::AdSettings;

// Settings for the local ad service with delays of a few frames, so a test reaches any ad state
// within a short run. One flag switches both ad kinds, so a test has either both available or
// neither.
engine::sdk::LocalAdMediation::Settings QuickAds(bool available = true) {
  engine::sdk::LocalAdMediation::Settings s;
  s.startDelayFrames = 3;
  s.loadDelayFrames = 2;
  s.adSeconds = 0.05f;
  s.rewardedVideoAvailable = available;
  s.interstitialAvailable = available;
  return s;
}

// Fills only the two keys these tests vary and leaves every other member at its default.
AdSettings Keys(std::string adKey, std::string analyticsKey = "game-key") {
  AdSettings s;
  s.mediationAndroidAppKey = std::move(adKey);
  s.analyticsGameKey = std::move(analyticsKey);
  return s;
}

// Declaration order matters here: services is built from loop, so loop comes first and is
// destroyed last. The manager under test is not held by the fixture; each test installs it into
// the startup scene or a scene of its own.
class AdManagerTest : public ::testing::Test {
 protected:
  // Availability is fixed while services is being constructed, so a fixture without ads has to
  // pass it through this constructor rather than change it later.
  explicit AdManagerTest(bool adsAvailable = true) : services(loop.runtime(), loop, QuickAds(adsAvailable)) {
    engine::log::SetSink([this](Level level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
    startup = loop.scenes().CreateScene("Startup");
  }
  // The sink captures this and writes to lines, so it is removed here, before the members are
  // destroyed.
  ~AdManagerTest() override { engine::log::ResetSink(); }

  engine::sdk::LocalAdMediation& ads() { return services.ads(); }
  // Matches whole call names, so "LoadInterstitial" does not count "ShowInterstitial".
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(services_calls().begin(), services_calls().end(), call));
  }
  // The cast only lets the const helpers reach the recorded calls, which are read and not changed.
  // The list is in call order and is returned by reference, so it keeps growing as frames run.
  const std::vector<std::string>& services_calls() const {
    return const_cast<AdManagerTest*>(this)->services.ads().calls();
  }
  // Log lines of a level containing `text`.
  int Lines(Level level, const std::string& text) const {
    // The level must match exactly while the text may be any part of the line, so an Error line is
    // not found by a search for Info.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
      return l.first == level && l.second.find(text) != std::string::npos;
    }));
  }

  engine::FrameLoop loop;
  Mallow::DesktopAdServices services;
  engine::Scene* startup = nullptr;
  std::vector<std::pair<Level, std::string>> lines;
};

TEST_F(AdManagerTest, StartsTheSdkThenLoadsOneInterstitialAndABannerAtTheBottomOnceItIsReady) {
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys("app-key-123"));
  EXPECT_EQ(manager->sceneObject()->scene(), &loop.scenes().persistentScene()) << "kept across scene loads";
  // Only the start has been requested at this point; the loads wait for the SDK to report that it
  // is ready.
  EXPECT_EQ(services_calls(), std::vector<std::string>{"Init"});
  EXPECT_TRUE(services.analytics().isInitialized());
  EXPECT_EQ(services.analytics().gameKey(), "game-key");
  EXPECT_EQ(Lines(Level::Info, "app-key-123"), 0) << "the key is never written to the log";

  ASSERT_TRUE(loop.RunUntil([&] { return ads().initialized(); }, 20));
  loop.RunFrames(1);
  // Comparing the whole list checks order and number at once: a second load of either kind, or one
  // before the start, would fail.
  EXPECT_EQ(services_calls(), (std::vector<std::string>{"Init", "LoadInterstitial", "LoadBanner"}));
  EXPECT_EQ(Lines(Level::Info, "ad mediation SDK: initialization completed"), 1);
  // Five frames outlast the two-frame load delay, so the banner has had time to appear.
  loop.RunFrames(5);
  EXPECT_TRUE(ads().bannerShown());
  EXPECT_EQ(ads().bannerPosition(), engine::sdk::BannerPosition::Bottom);
}

TEST_F(AdManagerTest, AnEmptyKeyStartsNothingButAnalyticsStillStarts) {
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys(""));
  EXPECT_TRUE(services_calls().empty()) << "no SDK call at all";
  // The empty key is noticed before the handlers are registered, not just before the SDK is
  // started.
  EXPECT_FALSE(manager->sceneObject()->GetBehaviour<Mallow::MediationAdManager>()->eventsRegistered());
  EXPECT_EQ(Lines(Level::Error, "app key is empty"), 1);
  EXPECT_TRUE(services.analytics().isInitialized());
  // Sixty frames are far more than the three-frame start delay, so a start that was merely
  // postponed would show up here.
  loop.RunFrames(60);
  EXPECT_FALSE(ads().started());
  manager->TryShowInterstitial();
  EXPECT_EQ(Lines(Level::Info, "no interstitial is ready"), 1) << "the game goes on without ads";
}

TEST_F(AdManagerTest, ABlankKeyIsPassedOnAsItIs) {
  // Three spaces are not an empty string, so this key passes the check that stops the empty one.
  Mallow::InstallAdManager(*startup, Keys("   "));
  EXPECT_EQ(services_calls(), std::vector<std::string>{"Init"});
  EXPECT_TRUE(ads().started());
}

TEST_F(AdManagerTest, WithoutAnalyticsSettingsTheErrorNamesTheMenuEntryAndAdsStillStart) {
  Mallow::InstallAdManager(*startup, Keys("app-key", /*analyticsKey=*/""));
  // The two keys are checked independently: the missing analytics key costs one error line and
  // leaves the ads running.
  EXPECT_EQ(Lines(Level::Error, AdManager::kAnalyticsMenuEntry), 1);
  EXPECT_FALSE(services.analytics().isInitialized());
  EXPECT_TRUE(ads().started());
}

TEST_F(AdManagerTest, EachClosedInterstitialLoadsTheNext) {
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys("app-key"));
  // Ten frames cover the start delay of 3 and the load delay of 2, so the first interstitial is
  // ready to show.
  loop.RunFrames(10);
  ASSERT_EQ(Count("LoadInterstitial"), 1);
  manager->TryShowInterstitial();
  EXPECT_EQ(Count("ShowInterstitial"), 1);
  ASSERT_TRUE(loop.RunUntil([&] { return !ads().adShowing() && Count("LoadInterstitial") == 2; }, 30));
  // The extra frames show that finishing the second load does not trigger a third; only closing an
  // ad does.
  loop.RunFrames(10);
  EXPECT_EQ(Count("LoadInterstitial"), 2);
}

TEST_F(AdManagerTest, ARewardedVideoIsShownAndLoggedAndItsRewardChangesNothing) {
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys("app-key"));
  loop.RunFrames(10);
  // Remembers where the start-up calls end. If they are Init, LoadInterstitial and LoadBanner,
  // this is 3 and the comparison below begins at the fourth call.
  const auto callsBefore = services_calls().size();
  manager->TryShowRewardedVideo();
  EXPECT_EQ(Count("ShowRewardedVideo"), 1);
  loop.RunFrames(20);
  EXPECT_EQ(Lines(Level::Info, "rewarded video opened"), 1);
  EXPECT_EQ(Lines(Level::Info, "rewarded video closed"), 1);
  EXPECT_EQ(Lines(Level::Info, "impression succeeded, all data: {"), 1);
  // After the show the handlers asked the SDK for nothing: only the two calls of the request.
  EXPECT_EQ(std::vector<std::string>(services_calls().begin() + static_cast<long>(callsBefore), services_calls().end()),
            (std::vector<std::string>{"IsRewardedVideoAvailable", "ShowRewardedVideo"}));
}

TEST_F(AdManagerTest, TheManagerSurvivesSceneLoadsAndStartsTheSdkOnlyOnce) {
  loop.scenes().Register("GameScene", [](engine::Scene& s) { s.CreateObject("Stage"); });
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys("app-key"));
  // Frames run after each request so that the scene change takes place before the next one.
  for (int stage = 0; stage < 3; ++stage) {
    loop.scenes().LoadScene("GameScene");
    loop.RunFrames(2);
  }
  // The scene the manager was installed in is really gone, so finding the manager below proves it
  // was moved and not that its scene stayed loaded.
  EXPECT_EQ(loop.scenes().GetSceneByName("Startup"), nullptr);
  EXPECT_EQ(loop.scenes().persistentScene().Find(Mallow::kAdManagerObjectName), manager->sceneObject());
  EXPECT_EQ(Count("Init"), 1);
}

TEST_F(AdManagerTest, InstalledWhileTheStartupSceneIsBuiltItStartsAsTheSceneLoads) {
  // Installing moves the manager's object to the persistent scene while this scene is still being
  // set up. The object created after it would be the one passed over if that removal upset the
  // walk through the scene's objects.
  loop.scenes().Register("Boot", [](engine::Scene& s) {
    Mallow::InstallAdManager(s, Keys("app-key"));
    s.CreateObject("After")->AddBehaviour<Mallow::MediationAdManager>();
  });
  loop.scenes().LoadNow("Boot");
  // No frame has run since LoadNow, so the start happened within the load itself. The second
  // wrapper on "After" adds no Init of its own.
  EXPECT_EQ(services_calls(), std::vector<std::string>{"Init"});
  EXPECT_TRUE(services.analytics().isInitialized());
  engine::SceneObject* after = loop.scenes().GetSceneByName("Boot")->Find("After");
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->GetBehaviour<Mallow::MediationAdManager>()->isActiveAndEnabled())
      << "the object after the ad manager is not skipped when the ad manager leaves the scene";
}

TEST_F(AdManagerTest, HandlersOfADestroyedWrapperDoNothing) {
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys("app-key"));
  // Destroyed before the three-frame start delay is over, so the SDK's completion report arrives
  // when the wrapper no longer exists.
  engine::SceneObject::Destroy(manager->sceneObject());
  loop.RunFrames(10);
  // Confirms that the completion did happen; without it, the missing loads could just mean the SDK
  // never got ready.
  EXPECT_TRUE(ads().initialized());
  EXPECT_EQ(services_calls(), std::vector<std::string>{"Init"}) << "no load after the wrapper is gone";
}

class AdManagerWithoutFillTest : public AdManagerTest {
 protected:
  AdManagerWithoutFillTest() : AdManagerTest(/*adsAvailable=*/false) {}
};

TEST_F(AdManagerWithoutFillTest, RequestsForAdsThatAreNotThereOnlyLogALine) {
  AdManager* manager = Mallow::InstallAdManager(*startup, Keys("app-key"));
  loop.RunFrames(10);
  manager->TryShowRewardedVideo();
  manager->TryShowInterstitial();
  EXPECT_EQ(Lines(Level::Info, "no rewarded video is available"), 1);
  EXPECT_EQ(Lines(Level::Info, "no interstitial is ready"), 1);
  // Availability is asked first, so an unavailable ad ends in a log line and no show call reaches
  // the SDK.
  EXPECT_EQ(Count("ShowRewardedVideo"), 0);
  EXPECT_EQ(Count("ShowInterstitial"), 0);
}

}  // namespace
