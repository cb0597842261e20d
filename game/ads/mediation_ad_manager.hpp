// The wrapper of every call into the ad-mediation SDK (the runtime's AdMediation service) and
// the handlers of its events, which only write the developer log or load the next interstitial.
// It sits on the AdManager's scene object.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/scene_behaviour.hpp"

namespace engine::sdk {
class AdMediation;
struct AdError;
struct AdInfo;
struct ImpressionData;
struct Placement;
}  // namespace engine::sdk

namespace Mallow {

class MediationAdManager : public engine::Behaviour<MediationAdManager> {
 public:
  MediationAdManager() = default;
  // A copy has started nothing and handles nothing yet.
  MediationAdManager(const MediationAdManager& other) : engine::Behaviour<MediationAdManager>(other) {}

  // Starts the SDK with the Android key and the units "rewardedvideo", "interstitial", "banner",
  // then subscribes the handlers. An empty key is an error: nothing starts, nothing subscribes.
  // The iOS key is not used.
  void Init(const std::string& androidAppKey, const std::string& iosAppKey);
  // Shows a rewarded video (an interstitial) if the SDK has one; otherwise says so in the log.
  void TryShowRewardedVideo();
  void TryShowInterstitial();
  // The application was paused (true) or resumed (false): passed on to the SDK.
  void OnApplicationPause(bool paused) override;

  // Whether Init subscribed the handlers.
  bool eventsRegistered() const { return sdk_ != nullptr; }

 private:
  // The ad SDK installed in this behaviour's run, if any.
  engine::sdk::AdMediation* Sdk() const;
  void RegisterEvents();
  void OnInitializationComplete();
  void ImpressionSuccessEvent(const engine::sdk::ImpressionData& impression);
  void ImpressionDataReadyEvent(const engine::sdk::ImpressionData& impression);
  void ReardedVideoOnAdOpenedEvent(const engine::sdk::AdInfo& info);
  void ReardedVideoOnAdClosedEvent(const engine::sdk::AdInfo& info);
  void ReardedVideoOnAdAvailable(const engine::sdk::AdInfo& info);
  void ReardedVideoOnAdUnavailable();
  void ReardedVideoOnAdShowFailedEvent(const engine::sdk::AdError& error, const engine::sdk::AdInfo& info);
  void ReardedVideoOnAdRewardedEvent(const engine::sdk::Placement& placement, const engine::sdk::AdInfo& info);
  void ReardedVideoOnAdClickedEvent(const engine::sdk::Placement& placement, const engine::sdk::AdInfo& info);
  void InterstitialOnAdReadyEvent(const engine::sdk::AdInfo& info);
  void InterstitialOnAdLoadFailed(const engine::sdk::AdError& error);
  void InterstitialOnAdOpenedEvent(const engine::sdk::AdInfo& info);
  void InterstitialOnAdClickedEvent(const engine::sdk::AdInfo& info);
  void InterstitialOnAdShowSucceededEvent(const engine::sdk::AdInfo& info);
  void InterstitialOnAdShowFailedEvent(const engine::sdk::AdError& error, const engine::sdk::AdInfo& info);
  void InterstitialOnAdClosedEvent(const engine::sdk::AdInfo& info);

  // The SDK this wrapper started and subscribed to.
  engine::sdk::AdMediation* sdk_ = nullptr;
  // What the SDK's handlers hold: they do nothing once this behaviour is gone.
  std::shared_ptr<MediationAdManager*> self_ = std::make_shared<MediationAdManager*>(this);
};

}  // namespace Mallow
