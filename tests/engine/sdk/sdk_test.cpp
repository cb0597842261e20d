// The local ad-mediation and analytics stand-ins under the frame loop: start-up after its delay,
// availability, the order of a show's events, loads, pause, errors and the developer log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/frame_loop.hpp"
#include "engine/sdk/analytics.hpp"
#include "engine/sdk/local_ad_mediation.hpp"
#include "tests/support/log_lines.hpp"

using namespace engine;
using namespace engine::sdk;

namespace {

// Runs the local ad and analytics services under a frame loop and compares the events and log
// lines they produce with what is expected. A load or show only records a request; the hook that
// Install puts on the loop counts the delays down and raises the events, so a test makes a call,
// runs a known number of frames and takes the names collected since. Init has to come before loads
// and shows, and its own delay has to pass first. The analytics tests need no frames to start:
// Initialize looks for a settings object in the loaded scenes.
const std::vector<std::string> kUnits{kRewardedVideo, kInterstitial, kBanner};

// Subscribes to every event and writes its name down.
struct EventLog {
  std::vector<std::string> names;
  explicit EventLog(AdMediation& ads) {
    // The generic parameter pack accepts the arguments of any event, so one helper serves them
    // all. The handlers hold this, so the log has to stay at its address while events can be
    // raised.
    auto add = [this](const char* n) { return [this, n](auto&&...) { names.emplace_back(n); }; };
    ads.onInitializationCompleted += add("InitializationCompleted");
    ads.onImpressionSuccess += add("ImpressionSuccess");
    ads.onImpressionDataReady += add("ImpressionDataReady");
    ads.onRewardedVideoAdOpened += add("RewardedOpened");
    ads.onRewardedVideoAdClosed += add("RewardedClosed");
    ads.onRewardedVideoAdAvailable += add("RewardedAvailable");
    ads.onRewardedVideoAdUnavailable += add("RewardedUnavailable");
    ads.onRewardedVideoAdShowFailed += add("RewardedShowFailed");
    ads.onRewardedVideoAdRewarded += add("RewardedRewarded");
    ads.onRewardedVideoAdClicked += add("RewardedClicked");
    ads.onInterstitialAdReady += add("InterstitialReady");
    ads.onInterstitialAdLoadFailed += add("InterstitialLoadFailed");
    ads.onInterstitialAdOpened += add("InterstitialOpened");
    ads.onInterstitialAdClicked += add("InterstitialClicked");
    ads.onInterstitialAdShowSucceeded += add("InterstitialShowSucceeded");
    ads.onInterstitialAdShowFailed += add("InterstitialShowFailed");
    ads.onInterstitialAdClosed += add("InterstitialClosed");
  }
  // Empties the list as it returns it, so the next check sees only the events raised since this
  // one.
  std::vector<std::string> Take() { return std::exchange(names, {}); }
};

struct DelayCase {
  int frames;
  float seconds;
  int framesToComplete;  // at 1/60 s a frame
};

class StartDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(StartDelay, InitialisationCompletesOnlyAfterItsDelay) {
  const DelayCase c = GetParam();
  FrameLoop loop;
  LocalAdMediation ads(loop.runtime(), {.startDelayFrames = c.frames, .startDelaySeconds = c.seconds});
  ads.Install(loop);
  EventLog events(ads);
  EXPECT_EQ(AdMediation::Current(), &ads);
  ads.Init("app-key-123", kUnits);
  EXPECT_TRUE(ads.started());
  // Stops one frame short, so the single frame below must be the one that completes start-up; with
  // a delay of one frame this runs none.
  loop.RunFrames(c.framesToComplete - 1);
  EXPECT_FALSE(ads.initialized());
  EXPECT_TRUE(events.names.empty());
  loop.Frame(1.0f / 60.0f);
  EXPECT_TRUE(ads.initialized());
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"InitializationCompleted", "RewardedAvailable"}));
  loop.RunFrames(100);
  EXPECT_TRUE(events.names.empty());  // once only
}

// Both bounds must pass, so the later one decides: 0.5 s is 30 frames and outlasts 1 frame, while
// 0.25 s is 15 frames and is outlasted by 40.
INSTANTIATE_TEST_SUITE_P(Delays, StartDelay,
                         ::testing::Values(DelayCase{30, 0.0f, 30}, DelayCase{1, 0.0f, 1},
                                           DelayCase{1, 0.5f, 30},    // seconds are the later bound
                                           DelayCase{40, 0.25f, 40}));  // frames are

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ads.Install(loop);
    ads.Init("app-key-123", kUnits);
    // Runs just the 5 frames of the start delay; Take then drops the start-up events, so each test
    // begins with an empty list and a rewarded video available.
    loop.RunFrames(settings.startDelayFrames);
    ASSERT_TRUE(ads.initialized());
    events.Take();
  }
  // Members are built in this order and the order matters: ads reads settings and the loop's
  // runtime, and events subscribes to ads.
  LocalAdMediation::Settings settings{.startDelayFrames = 5, .loadDelayFrames = 3, .adSeconds = 1.0f};
  FrameLoop loop;
  LocalAdMediation ads{loop.runtime(), settings};
  EventLog events{ads};
};

TEST_F(AdsTest, ShowingARewardedVideoRaisesItsEventsInTheServicesOrder) {
  ASSERT_TRUE(ads.IsRewardedVideoAvailable());
  Placement reward;
  ads.onRewardedVideoAdRewarded += [&](const Placement& p, const AdInfo& info) {
    reward = p;
    EXPECT_EQ(info.adUnit, kRewardedVideo);
  };
  ads.ShowRewardedVideo();
  EXPECT_TRUE(events.names.empty());  // nothing inside the call
  loop.Frame(1.0f / 60.0f);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"RewardedOpened", "ImpressionSuccess", "ImpressionDataReady",
                                                     "RewardedUnavailable"}));
  EXPECT_TRUE(ads.adShowing());
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  // The ad's second counts from the frame after it opened: 59 frames fall just short and the 60th
  // closes it.
  loop.RunFrames(59);
  EXPECT_TRUE(events.names.empty());
  loop.Frame(1.0f / 60.0f);  // the ad's second is up
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"RewardedRewarded", "RewardedClosed"}));
  EXPECT_EQ(reward.rewardAmount, 1);
  EXPECT_FALSE(ads.adShowing());
  // Nobody asks for the next rewarded video; it loads by itself in the 3 frames of
  // loadDelayFrames. An interstitial needs a LoadInterstitial call.
  loop.RunFrames(3);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"RewardedAvailable"}));
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(AdsTest, AskingToShowAnAdThatIsNotAvailableShowsNothing) {
  ads.SetRewardedVideoAvailable(false);
  loop.RunFrames(3);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"RewardedUnavailable"}));
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  EXPECT_FALSE(ads.IsInterstitialReady());  // never loaded
  ads.ShowRewardedVideo();
  ads.ShowInterstitial();
  // Two seconds, twice an ad's length, so an ad opened by mistake would also have shown its
  // opening and closing events.
  loop.RunFrames(120);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"RewardedShowFailed", "InterstitialShowFailed"}));
  EXPECT_FALSE(ads.adShowing());
}

TEST_F(AdsTest, InterstitialsLoadThenShowOnceAndABannerLoadsAtTheBottom) {
  ads.LoadInterstitial();
  ads.LoadBanner(BannerSize::Banner(), BannerPosition::Bottom);
  loop.RunFrames(3);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"InterstitialReady"}));
  EXPECT_TRUE(ads.bannerShown());
  EXPECT_EQ(ads.bannerPosition(), BannerPosition::Bottom);
  ASSERT_TRUE(ads.IsInterstitialReady());
  ads.ShowInterstitial();
  // One frame to open the ad and 60 for its second. Unlike a rewarded video, an interstitial
  // reports its show as succeeded between the opening and the impression.
  loop.RunFrames(61);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"InterstitialOpened", "InterstitialShowSucceeded",
                                                     "ImpressionSuccess", "ImpressionDataReady",
                                                     "InterstitialClosed"}));
  EXPECT_FALSE(ads.IsInterstitialReady());  // the next needs a load

  ads.SetInterstitialAvailable(false);
  // A load that finds nothing reports its failure through an event as well, within the same 3
  // frames a successful one takes.
  ads.LoadInterstitial();
  loop.RunFrames(3);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"InterstitialLoadFailed"}));
}

TEST_F(AdsTest, PauseHoldsTheServicesClock) {
  ads.LoadInterstitial();
  ads.OnApplicationPause(true);
  // Ten times the load delay passes without counting, so after the pause ends the load still needs
  // its 3 frames.
  loop.RunFrames(30);
  EXPECT_TRUE(events.names.empty());
  ads.OnApplicationPause(false);
  loop.RunFrames(3);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"InterstitialReady"}));
}

TEST(LocalAdMediation, EveryCallIsLoggedTheKeyMaskedAndBadStartsRefused) {
  sinkhole::test::LogLines log;
  FrameLoop loop;
  LocalAdMediation ads(loop.runtime(), {.startDelayFrames = 2});
  ads.Install(loop);
  EventLog events(ads);
  // An empty key is refused with the one error expected and leaves the service unstarted, so a
  // later Init can still start it.
  ads.Init("", kUnits);
  EXPECT_FALSE(ads.started());
  EXPECT_EQ(log.errors(), 1);
  ads.LoadInterstitial();   // before start-up: fails
  ads.LoadBanner(BannerSize::Banner(), BannerPosition::Bottom);
  ads.Init("   ", {kInterstitial, "video"});  // blanks are a key; the unknown unit is dropped
  ads.Init("second-key", kUnits);            // already started: ignored
  // The delay of 2 frames runs from the Init that was accepted. No RewardedAvailable follows,
  // since that Init named only the interstitial among the known units.
  loop.RunFrames(2);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"InterstitialLoadFailed", "InitializationCompleted"}));
  ads.LoadBanner(BannerSize::Banner(), BannerPosition::Bottom);  // not among the units
  loop.RunFrames(20);
  EXPECT_FALSE(ads.bannerShown());
  // A call is recorded even when it is refused or ignored, so all three Inits and both banner
  // loads appear.
  EXPECT_EQ(ads.calls(), (std::vector<std::string>{"Init", "LoadInterstitial", "LoadBanner", "Init", "Init",
                                                   "LoadBanner"}));
  EXPECT_EQ(log.Containing("ads (local): Init with app key"), 3);
  EXPECT_EQ(log.Containing("second-key"), 0);
  // The log shows the first three characters of a key and its length: second-key has 10.
  EXPECT_EQ(log.Containing("'sec...' (10 characters)"), 1);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 4);  // banner x2, unknown unit, second Init
}

TEST(Analytics, StartsFromTheSettingsObjectInTheLoadedScenes) {
  sinkhole::test::LogLines log;
  FrameLoop loop;
  LocalAnalytics analytics(loop.runtime());
  EXPECT_EQ(Analytics::Current(), &analytics);
  Scene* scene = loop.scenes().CreateScene("GameScene");
  EXPECT_EQ(Analytics::FindSettings(loop.scenes()), nullptr);
  // Without a settings object in a loaded scene there is no key to start with, so this fails and
  // logs an error; a later call may still succeed.
  EXPECT_FALSE(analytics.Initialize());
  EXPECT_EQ(log.errors(), 1);

  AnalyticsSettings* settings = AnalyticsSettings::CreateObject(*scene);
  settings->gameKey = "game-key-1";
  settings->infoLog = true;
  EXPECT_EQ(Analytics::FindSettings(loop.scenes()), settings);
  EXPECT_TRUE(analytics.Initialize());
  EXPECT_TRUE(analytics.isInitialized());
  EXPECT_EQ(analytics.gameKey(), "game-key-1");
  EXPECT_TRUE(analytics.Initialize());  // again: a warning, nothing else
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
  EXPECT_EQ(log.Containing("game key 'gam...' (10 characters)"), 2);
  EXPECT_EQ(log.Containing("game-key-1"), 0) << "the key itself never reaches the log";
}

TEST(Analytics, ServicesLeaveTheRuntimeWithThem) {
  FrameLoop loop;
  {
    // The inner block ends both services before the loop, and their destructors clear what Current
    // returns.
    LocalAnalytics analytics(loop.runtime());
    LocalAdMediation ads(loop.runtime());
    ads.Install(loop);
  }
  EXPECT_EQ(Analytics::Current(), nullptr);
  EXPECT_EQ(AdMediation::Current(), nullptr);
  loop.RunFrames(2);  // the installed hook outlives the stand-in harmlessly
}

}  // namespace
