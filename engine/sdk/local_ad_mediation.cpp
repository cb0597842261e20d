// The local ad-mediation stand-in: start-up delay, availability, loads and shows as events in time.
#include "engine/sdk/local_ad_mediation.hpp"
#include "engine/sdk/masked_key.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/runtime.hpp"

namespace engine::sdk {

namespace {

// Imitates an ad service by queueing callbacks against its own frame count and clock, both moved
// on only by Tick. Init queues Complete, which opens the way for loads and shows; these check the
// state flags and then queue their outcome. Rewarded videos and interstitials share showing_, so
// one of them at a time can be open. Queued callbacks capture a raw this and live in the member
// pending_, while the frame hook can outlive the object and so goes through self_.
constexpr int kNotInitialized = 508;
constexpr int kNoAdsToShow = 509;
constexpr int kNoFill = 510;
constexpr int kAlreadyShowing = 520;

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : ", ") + p;
  return s;
}

}  // namespace

AdMediation* AdMediation::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->GetService<AdMediation>() : nullptr;
}

LocalAdMediation::LocalAdMediation(Runtime& runtime, Settings settings)
    : runtime_(&runtime), settings_(settings), self_(std::make_shared<LocalAdMediation*>(this)) {
  runtime_->SetService<AdMediation>(this);
}

LocalAdMediation::~LocalAdMediation() {
  *self_ = nullptr;
  if (runtime_->GetService<AdMediation>() == this) runtime_->SetService<AdMediation>(nullptr);
}

void LocalAdMediation::Install(FrameLoop& loop) {
  // The hook owns a copy of the shared pointer, so the cell it reads stays alive after this
  // object. The destructor writes null there, and the hook then does nothing.
  loop.AddHook(FrameStage::Input, [self = self_](float dt) {
    if (*self) (*self)->Tick(dt);
  });
}

void LocalAdMediation::Call(const std::string& name, const std::string& detail) {
  calls_.Add(name);
  log::Info("ads (local): " + name + (detail.empty() ? "" : " " + detail));
}

void LocalAdMediation::Schedule(int frames, float seconds, std::function<void()> raise) {
  // Raising frames to at least 1 puts off even a zero-delay event to a later Tick. With frame_ 5
  // and clock_ 2.0, Schedule(1, 3.0f) is due from frame 6 on, once the clock reaches 5.0.
  pending_.push_back(Pending{frame_ + std::max(frames, 1), clock_ + std::max(seconds, 0.0f), std::move(raise)});
}

void LocalAdMediation::Tick(float deltaTime) {
  if (paused_) return;  // the service's own clock stops with the application
  ++frame_;
  clock_ += deltaTime;
  // Events scheduled by these handlers wait for a later frame.
  std::vector<Pending> due;
  // Waiting events move to the front and due ones form the tail. The stable form keeps queueing
  // order in both groups, so events due in one frame are raised first queued, first raised. The
  // 1e-9 gives slack for rounding in the summed frame times.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [&](const Pending& p) { return !(p.frame <= frame_ && p.time <= clock_ + 1e-9); });
  std::move(split, pending_.end(), std::back_inserter(due));
  pending_.erase(split, pending_.end());
  // The due events have left pending_, so a handler can call Schedule without disturbing this
  // loop. A handler that pauses the service does not hold back the rest of this batch.
  for (Pending& p : due) p.raise();
}

bool LocalAdMediation::Serves(const char* unit) const {
  return std::find(units_.begin(), units_.end(), unit) != units_.end();
}

AdInfo LocalAdMediation::InfoFor(const char* unit) const {
  const std::string u = unit;
  const std::string placement = u == kRewardedVideo ? "DefaultRewardedVideo"
                                : u == kInterstitial ? "DefaultInterstitial"
                                                     : "DefaultBanner";
  return AdInfo{u, "local", "stand-in", placement};
}

ImpressionData LocalAdMediation::ImpressionFor(const AdInfo& info) {
  ++impressions_;
  return ImpressionData{"local-" + std::to_string(impressions_), info.adUnit, info.adNetwork, info.instanceName,
                        info.placement, "ZZ", 0.0, "estimated"};
}

void LocalAdMediation::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  Call("Init", "with app key " + MaskedKey(appKey) + " for " + Join(adUnits));
  // Tested before started_ is touched, so a later Init with a key can still start the service.
  if (appKey.empty()) {
    log::Error("ads (local): Init with an empty app key; the service does not start");
    return;
  }
  if (started_) {
    log::Warning("ads (local): Init again; the service is already started and ignores it");
    return;
  }
  for (const std::string& u : adUnits) {
    if (u == kRewardedVideo || u == kInterstitial || u == kBanner) units_.push_back(u);
    else log::Warning("ads (local): unknown ad unit '" + u + "' ignored");
  }
  // From here until Complete runs, the service is started but not initialised, and loads and shows
  // are refused.
  started_ = true;
  Schedule(settings_.startDelayFrames, settings_.startDelaySeconds, [this] { Complete(); });
}

void LocalAdMediation::Complete() {
  // Set before the event, so a completion handler can load an interstitial at once and be
  // accepted.
  initialized_ = true;
  log::Info("ads (local): initialisation completed");
  onInitializationCompleted();
  if (Serves(kRewardedVideo)) ReloadRewardedVideo();
}

void LocalAdMediation::ReloadRewardedVideo() {
  // The flag changes before the event, so an availability handler can show the video from inside
  // its own call.
  rewardedReady_ = settings_.rewardedVideoAvailable;
  if (rewardedReady_) onRewardedVideoAdAvailable(InfoFor(kRewardedVideo));
  else onRewardedVideoAdUnavailable();
}

void LocalAdMediation::SetRewardedVideoAvailable(bool available) {
  settings_.rewardedVideoAvailable = available;
  // Nothing is queued before start-up or during a show, because the reload that follows either one
  // reads the new setting itself.
  if (!initialized_ || !Serves(kRewardedVideo) || showing_ || rewardedReady_ == available) return;
  Schedule(settings_.loadDelayFrames, 0.0f, [this] {
    // Checked again because the setting may have changed during the delay: switched off and back
    // on within it, the flag and the setting agree again and no event is raised.
    if (!showing_ && rewardedReady_ != settings_.rewardedVideoAvailable) ReloadRewardedVideo();
  });
}

void LocalAdMediation::LoadInterstitial() {
  Call("LoadInterstitial");
  if (!initialized_ || !Serves(kInterstitial)) {
    const AdError e{kNotInitialized, initialized_ ? "the interstitial ad unit was not started"
                                                  : "the SDK is not initialised"};
    Schedule(1, 0.0f, [this, e] { onInterstitialAdLoadFailed(e); });
    return;
  }
  if (interstitialLoading_) return;  // one load at a time; it answers for both
  interstitialLoading_ = true;
  Schedule(settings_.loadDelayFrames, 0.0f, [this] {
    // Cleared before either event, so a failure handler can ask for another load straight away.
    // Availability is read now, not when the load was requested.
    interstitialLoading_ = false;
    if (settings_.interstitialAvailable) {
      interstitialReady_ = true;
      onInterstitialAdReady(InfoFor(kInterstitial));
    } else {
      onInterstitialAdLoadFailed(AdError{kNoFill, "no fill"});
    }
  });
}

void LocalAdMediation::LoadBanner(BannerSize size, BannerPosition position) {
  Call("LoadBanner", std::to_string(size.width) + "x" + std::to_string(size.height) + " at the " +
                         (position == BannerPosition::Bottom ? "bottom" : "top"));
  if (!initialized_ || !Serves(kBanner)) {
    log::Warning(std::string("ads (local): banner not loaded: ") +
                 (initialized_ ? "the banner ad unit was not started" : "the SDK is not initialised"));
    return;
  }
  // No event follows a banner load, and the size reaches only the log. Of several loads, the last
  // to complete decides the position.
  Schedule(settings_.loadDelayFrames, 0.0f, [this, position] {
    bannerShown_ = true;
    bannerPosition_ = position;
  });
}

bool LocalAdMediation::IsRewardedVideoAvailable() {
  Call("IsRewardedVideoAvailable");
  return initialized_ && rewardedReady_ && !showing_;
}

bool LocalAdMediation::IsInterstitialReady() {
  Call("IsInterstitialReady");
  return initialized_ && interstitialReady_ && !showing_;
}

void LocalAdMediation::ShowRewardedVideo() {
  Call("ShowRewardedVideo");
  const AdInfo info = InfoFor(kRewardedVideo);
  if (!initialized_ || !rewardedReady_ || showing_) {
    // showing_ is tested first because a video on screen has already cleared its ready flag;
    // otherwise a second request would be answered with kNoAdsToShow.
    const AdError e{showing_ ? kAlreadyShowing : (initialized_ ? kNoAdsToShow : kNotInitialized),
                    showing_ ? "an ad is already showing" : "no rewarded video to show"};
    Schedule(1, 0.0f, [this, e, info] { onRewardedVideoAdShowFailed(e, info); });
    return;
  }
  // Both flags change now rather than at the opened event, so a second show in the same frame is
  // refused.
  showing_ = true;
  rewardedReady_ = false;
  Schedule(1, 0.0f, [this, info] {
    onRewardedVideoAdOpened(info);
    const ImpressionData impression = ImpressionFor(info);
    onImpressionSuccess(impression);
    onImpressionDataReady(impression);
    onRewardedVideoAdUnavailable();  // this one is used up
    // Queued from inside the opening event, so adSeconds counts from the opening and not from the
    // request.
    Schedule(1, settings_.adSeconds, [this, info] {
      showing_ = false;
      onRewardedVideoAdRewarded(Placement{info.placement, "reward", 1}, info);
      onRewardedVideoAdClosed(info);
      Schedule(settings_.loadDelayFrames, 0.0f, [this] {
        if (!showing_ && !rewardedReady_) ReloadRewardedVideo();
      });
    });
  });
}

void LocalAdMediation::ShowInterstitial() {
  Call("ShowInterstitial");
  const AdInfo info = InfoFor(kInterstitial);
  if (!initialized_ || !interstitialReady_ || showing_) {
    const AdError e{showing_ ? kAlreadyShowing : (initialized_ ? kNoAdsToShow : kNotInitialized),
                    showing_ ? "an ad is already showing" : "no interstitial is loaded"};
    Schedule(1, 0.0f, [this, e, info] { onInterstitialAdShowFailed(e, info); });
    return;
  }
  showing_ = true;
  interstitialReady_ = false;  // shown once; the next needs a new load
  Schedule(1, 0.0f, [this, info] {
    onInterstitialAdOpened(info);
    onInterstitialAdShowSucceeded(info);
    const ImpressionData impression = ImpressionFor(info);
    onImpressionSuccess(impression);
    onImpressionDataReady(impression);
    Schedule(1, settings_.adSeconds, [this, info] {
      showing_ = false;
      onInterstitialAdClosed(info);
    });
  });
}

void LocalAdMediation::OnApplicationPause(bool paused) {
  Call("OnApplicationPause", paused ? "(paused)" : "(resumed)");
  // While paused, neither frame_ nor clock_ moves: an ad one second into its three still has two
  // to run after resuming. Calls made meanwhile are still accepted and queued.
  paused_ = paused;
}

}  // namespace engine::sdk
