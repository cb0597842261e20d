// Brings up the ad-mediation and analytics SDKs when its scene object is created: the object is
// kept across scene loads, the MediationAdManager beside it starts the ad SDK with the Android
// app key, and the analytics SDK starts from its settings object in the loaded scenes.
//
// Every AdManager made runs the whole bring-up; InstallAdManager puts the one of the game into
// the scene loaded once at launch, so the reloads of every stage do not start the SDKs again.
#pragma once

#include <string>

#include "engine/scene/scene_behaviour.hpp"

namespace Mallow {

class MediationAdManager;

class AdManager : public engine::Behaviour<AdManager> {
 public:
  // The menu entry of the authoring tool that makes the analytics settings object.
  static constexpr const char* kAnalyticsMenuEntry = "Window/Analytics/Create Settings";

  std::string MediationAndroidAppKey;  // authored: the ad SDK's app key for Android
  std::string MediationIOSAppKey;      // authored: the app key for iOS; not read

  void Awake() override;

  // For UI controls: forwarded to the MediationAdManager.
  void TryShowRewardedVideo();
  void TryShowInterstitial();

  void OnCloned(const engine::CloneMap& map) override { map.Remap(mediation_); }

 private:
  MediationAdManager* mediation_ = nullptr;
};

}  // namespace Mallow
