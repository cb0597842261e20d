// The local stand-in for the ad-mediation service, driven by the frame loop.
//
// It behaves like the real service: start-up completes after a delay (frames and engine
// seconds, both must pass); rewarded videos and interstitials are available or not as the
// settings say; loads answer after a delay; showing an ad raises opened, the impression and,
// when the ad's time is up, closed (with the reward first, for a rewarded video); asking to
// show an ad that is not there raises show-failed and shows nothing. Events are raised at the
// frame loop's Input stage, never inside the call that caused them. Every call is written to
// the developer log (the app key only masked).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounded_history.hpp"
#include "engine/sdk/ad_mediation.hpp"

namespace engine {
class FrameLoop;
class Runtime;
}  // namespace engine

namespace engine::sdk {

class LocalAdMediation : public AdMediation {
 public:
  struct Settings {
    int startDelayFrames = 30;
    float startDelaySeconds = 0.0f;
    bool rewardedVideoAvailable = true;
    bool interstitialAvailable = true;  // loads fill
    int loadDelayFrames = 10;           // interstitial and banner loads, rewarded reloads
    float adSeconds = 3.0f;             // how long a shown ad stays open
  };

  // Registers itself as `runtime`'s AdMediation service (it must not outlive the runtime).
  explicit LocalAdMediation(Runtime& runtime) : LocalAdMediation(runtime, Settings{}) {}
  LocalAdMediation(Runtime& runtime, Settings settings);
  ~LocalAdMediation() override;
  LocalAdMediation(const LocalAdMediation&) = delete;
  LocalAdMediation& operator=(const LocalAdMediation&) = delete;

  // Runs Tick at `loop`'s Input stage while this stand-in lives.
  void Install(FrameLoop& loop);
  // One frame of `deltaTime` seconds: raises the events whose time has come.
  void Tick(float deltaTime);

  void Init(const std::string& appKey, const std::vector<std::string>& adUnits) override;
  void LoadInterstitial() override;
  void LoadBanner(BannerSize size, BannerPosition position) override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo() override;
  bool IsInterstitialReady() override;
  void ShowInterstitial() override;
  void OnApplicationPause(bool paused) override;

  // Changes whether rewarded videos fill; once started, the availability events follow.
  void SetRewardedVideoAvailable(bool available);
  void SetInterstitialAvailable(bool available) { settings_.interstitialAvailable = available; }

  // What the service did, for tests and tools.
  bool started() const { return started_; }
  bool initialized() const { return initialized_; }
  bool bannerShown() const { return bannerShown_; }
  BannerPosition bannerPosition() const { return bannerPosition_; }
  bool adShowing() const { return showing_; }
  bool paused() const { return paused_; }
  // The calls made to the service, in order ("Init", "LoadInterstitial", "LoadBanner", ...): the
  // latest BoundedHistory<>::kDefaultLimit of them, so a long run does not grow.
  const std::vector<std::string>& calls() const { return calls_.items(); }

 private:
  struct Pending {
    long long frame;
    double time;
    std::function<void()> raise;
  };
  void Schedule(int frames, float seconds, std::function<void()> raise);
  void Call(const std::string& name, const std::string& detail = {});
  bool Serves(const char* unit) const;
  AdInfo InfoFor(const char* unit) const;
  ImpressionData ImpressionFor(const AdInfo& info);
  void Complete();
  void ReloadRewardedVideo();

  Runtime* runtime_;
  Settings settings_;
  std::vector<std::string> units_;
  std::vector<Pending> pending_;
  long long frame_ = 0;
  double clock_ = 0.0;
  bool started_ = false;
  bool initialized_ = false;
  bool rewardedReady_ = false;
  bool interstitialReady_ = false;
  bool interstitialLoading_ = false;
  bool bannerShown_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  bool showing_ = false;
  bool paused_ = false;
  int impressions_ = 0;
  BoundedHistory<std::string> calls_;
  std::shared_ptr<LocalAdMediation*> self_;
};

}  // namespace engine::sdk
