// The ad-mediation SDK as the game sees it: start-up with an app key and ad units, a banner,
// interstitials and rewarded videos, and the events the SDK raises on the main thread.
//
// An implementation registers itself as the runtime's AdMediation service; on the desktop that
// is the local stand-in (local_ad_mediation.hpp).
#pragma once

#include <string>
#include <vector>

#include "engine/core/multicast.hpp"
#include "engine/sdk/ad_records.hpp"

namespace engine::sdk {

// Ad unit names.
inline constexpr const char* kRewardedVideo = "rewardedvideo";
inline constexpr const char* kInterstitial = "interstitial";
inline constexpr const char* kBanner = "banner";

// The SDK's standard banner is 320 x 50 points.
struct BannerSize {
  int width = 320;
  int height = 50;
  static BannerSize Banner() { return {}; }
};
enum class BannerPosition { Top, Bottom };

class AdMediation {
 public:
  virtual ~AdMediation() = default;

  // The current runtime's SDK, or null when none is installed.
  static AdMediation* Current();

  // Starts the SDK with the app's key for the given ad units. Completion comes later, with
  // onInitializationCompleted.
  virtual void Init(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial() = 0;
  // The application was paused (true) or resumed (false).
  virtual void OnApplicationPause(bool paused) = 0;

  Multicast<> onInitializationCompleted;
  Multicast<const ImpressionData&> onImpressionSuccess;
  Multicast<const ImpressionData&> onImpressionDataReady;

  Multicast<const AdInfo&> onRewardedVideoAdOpened;
  Multicast<const AdInfo&> onRewardedVideoAdClosed;
  Multicast<const AdInfo&> onRewardedVideoAdAvailable;
  Multicast<> onRewardedVideoAdUnavailable;
  Multicast<const AdError&, const AdInfo&> onRewardedVideoAdShowFailed;
  Multicast<const Placement&, const AdInfo&> onRewardedVideoAdRewarded;
  Multicast<const Placement&, const AdInfo&> onRewardedVideoAdClicked;

  Multicast<const AdInfo&> onInterstitialAdReady;
  Multicast<const AdError&> onInterstitialAdLoadFailed;
  Multicast<const AdInfo&> onInterstitialAdOpened;
  Multicast<const AdInfo&> onInterstitialAdClicked;
  Multicast<const AdInfo&> onInterstitialAdShowSucceeded;
  Multicast<const AdError&, const AdInfo&> onInterstitialAdShowFailed;
  Multicast<const AdInfo&> onInterstitialAdClosed;
};

}  // namespace engine::sdk
