// MediationAdManager: SDK start, ad requests and the SDK's event handlers.
#include "game/ads/mediation_ad_manager.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/sdk/ad_mediation.hpp"

namespace Mallow {

namespace {

// Links the game to the runtime's ad mediation service: starts it, asks it for ads and listens to
// its events. Init starts the SDK, stores it in sdk_ and subscribes the handlers; from then on
// events drive the loading. The end of initialization loads the first interstitial and a banner,
// and each closed interstitial loads the next. Show requests and pause notices look the service up
// afresh through Sdk, while the handlers use the stored sdk_. The other handlers log or do
// nothing.
void Info(const std::string& line) { engine::log::Info("ad mediation SDK: " + line); }

// A handler that calls `method` on the wrapper while it lives.
template <class... Args>
auto Forward(const std::shared_ptr<MediationAdManager*>& self, void (MediationAdManager::*method)(Args...)) {
  // The SDK's events may outlive the wrapper, so the handler holds a weak reference only: once
  // self_ is released, lock gives null and the event is dropped. self_ holds a pointer to the
  // wrapper, hence the double dereference.
  return [weak = std::weak_ptr<MediationAdManager*>(self), method](Args... args) {
    if (const std::shared_ptr<MediationAdManager*> alive = weak.lock()) ((*alive)->*method)(args...);
  };
}

}  // namespace

// Gives null both without a runtime and without a registered service, so callers need just one
// test.
engine::sdk::AdMediation* MediationAdManager::Sdk() const {
  engine::Runtime* run = runtime();
  return run ? run->GetService<engine::sdk::AdMediation>() : nullptr;
}

void MediationAdManager::Init(const std::string& androidAppKey, const std::string& /*iosAppKey*/) {
  // An early return here or below leaves sdk_ unset and no handler subscribed, so no event can
  // reach code that uses sdk_.
  if (androidAppKey.empty()) {
    engine::log::Error("ad mediation SDK: cannot start, the app key is empty; the game runs without ads");
    return;
  }
  engine::sdk::AdMediation* sdk = Sdk();
  if (!sdk) {
    engine::log::Error("ad mediation SDK: cannot start, no SDK is installed in this run");
    return;
  }
  Info("starting");
  sdk->Init(androidAppKey, {engine::sdk::kRewardedVideo, engine::sdk::kInterstitial, engine::sdk::kBanner});
  // Must come before RegisterEvents, which dereferences sdk_ without a test, as do the handlers it
  // subscribes.
  sdk_ = sdk;
  RegisterEvents();
}

void MediationAdManager::RegisterEvents() {
  engine::sdk::AdMediation& sdk = *sdk_;
  using M = MediationAdManager;
  sdk.onInitializationCompleted += Forward(self_, &M::OnInitializationComplete);
  sdk.onImpressionSuccess += Forward(self_, &M::ImpressionSuccessEvent);
  sdk.onImpressionDataReady += Forward(self_, &M::ImpressionDataReadyEvent);
  sdk.onRewardedVideoAdOpened += Forward(self_, &M::ReardedVideoOnAdOpenedEvent);
  sdk.onRewardedVideoAdClosed += Forward(self_, &M::ReardedVideoOnAdClosedEvent);
  sdk.onRewardedVideoAdAvailable += Forward(self_, &M::ReardedVideoOnAdAvailable);
  sdk.onRewardedVideoAdUnavailable += Forward(self_, &M::ReardedVideoOnAdUnavailable);
  sdk.onRewardedVideoAdShowFailed += Forward(self_, &M::ReardedVideoOnAdShowFailedEvent);
  sdk.onRewardedVideoAdRewarded += Forward(self_, &M::ReardedVideoOnAdRewardedEvent);
  sdk.onRewardedVideoAdClicked += Forward(self_, &M::ReardedVideoOnAdClickedEvent);
  sdk.onInterstitialAdReady += Forward(self_, &M::InterstitialOnAdReadyEvent);
  sdk.onInterstitialAdLoadFailed += Forward(self_, &M::InterstitialOnAdLoadFailed);
  sdk.onInterstitialAdOpened += Forward(self_, &M::InterstitialOnAdOpenedEvent);
  sdk.onInterstitialAdClicked += Forward(self_, &M::InterstitialOnAdClickedEvent);
  sdk.onInterstitialAdShowSucceeded += Forward(self_, &M::InterstitialOnAdShowSucceededEvent);
  sdk.onInterstitialAdShowFailed += Forward(self_, &M::InterstitialOnAdShowFailedEvent);
  sdk.onInterstitialAdClosed += Forward(self_, &M::InterstitialOnAdClosedEvent);
}

void MediationAdManager::TryShowRewardedVideo() {
  engine::sdk::AdMediation* sdk = Sdk();
  // A missing SDK and a missing ad end in the same log line. The request is not queued, so the
  // player has to ask again.
  if (sdk && sdk->IsRewardedVideoAvailable()) sdk->ShowRewardedVideo();
  else Info("no rewarded video is available");
}

void MediationAdManager::TryShowInterstitial() {
  engine::sdk::AdMediation* sdk = Sdk();
  if (sdk && sdk->IsInterstitialReady()) sdk->ShowInterstitial();
  else Info("no interstitial is ready");
}

// Uses Sdk rather than sdk_, so the service hears of a pause even when Init returned early.
void MediationAdManager::OnApplicationPause(bool paused) {
  if (engine::sdk::AdMediation* sdk = Sdk()) sdk->OnApplicationPause(paused);
}

void MediationAdManager::OnInitializationComplete() {
  Info("initialization completed");
  // sdk_ needs no test, because this handler is subscribed only after Init has set it.
  // Interstitials and the banner are loaded by explicit calls; for rewarded videos this class
  // makes no load call.
  sdk_->LoadInterstitial();
  sdk_->LoadBanner(engine::sdk::BannerSize::Banner(), engine::sdk::BannerPosition::Bottom);
}

void MediationAdManager::ImpressionSuccessEvent(const engine::sdk::ImpressionData& impression) {
  Info("impression succeeded: " + impression.ToString());
  Info("impression succeeded, all data: " + impression.allData());
}

void MediationAdManager::ImpressionDataReadyEvent(const engine::sdk::ImpressionData& impression) {
  Info("impression data ready: " + impression.ToString());
  Info("impression data ready, all data: " + impression.allData());
}

// The rewarded-video handlers keep no state. TryShowRewardedVideo asks the SDK about availability
// at the moment of the request instead of relying on earlier events.
void MediationAdManager::ReardedVideoOnAdOpenedEvent(const engine::sdk::AdInfo& info) {
  Info("rewarded video opened: " + info.ToString());
}

void MediationAdManager::ReardedVideoOnAdClosedEvent(const engine::sdk::AdInfo& info) {
  Info("rewarded video closed: " + info.ToString());
}

void MediationAdManager::ReardedVideoOnAdAvailable(const engine::sdk::AdInfo& info) {
  Info("rewarded video available: " + info.ToString());
}

void MediationAdManager::ReardedVideoOnAdUnavailable() { Info("rewarded video unavailable"); }

void MediationAdManager::ReardedVideoOnAdShowFailedEvent(const engine::sdk::AdError& error,
                                                         const engine::sdk::AdInfo& info) {
  Info("rewarded video failed to show: " + error.ToString() + "; " + info.ToString());
}

// No handler grants anything or changes the game: the reward is the SDK's business here.
void MediationAdManager::ReardedVideoOnAdRewardedEvent(const engine::sdk::Placement&, const engine::sdk::AdInfo&) {}
void MediationAdManager::ReardedVideoOnAdClickedEvent(const engine::sdk::Placement&, const engine::sdk::AdInfo&) {}
// Nothing is recorded when an interstitial becomes ready, since TryShowInterstitial asks the SDK
// itself.
void MediationAdManager::InterstitialOnAdReadyEvent(const engine::sdk::AdInfo&) {}
void MediationAdManager::InterstitialOnAdLoadFailed(const engine::sdk::AdError&) {}
void MediationAdManager::InterstitialOnAdOpenedEvent(const engine::sdk::AdInfo&) {}
void MediationAdManager::InterstitialOnAdClickedEvent(const engine::sdk::AdInfo&) {}
void MediationAdManager::InterstitialOnAdShowSucceededEvent(const engine::sdk::AdInfo&) {}
void MediationAdManager::InterstitialOnAdShowFailedEvent(const engine::sdk::AdError&, const engine::sdk::AdInfo&) {}

// Loads the next interstitial as soon as one closes, so that a later TryShowInterstitial can find
// one ready. The first of this chain is loaded by OnInitializationComplete.
void MediationAdManager::InterstitialOnAdClosedEvent(const engine::sdk::AdInfo&) { sdk_->LoadInterstitial(); }

}  // namespace Mallow
