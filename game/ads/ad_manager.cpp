// AdManager: the SDK bring-up at creation.
#include "game/ads/ad_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/sdk/analytics.hpp"
#include "game/ads/mediation_ad_manager.hpp"

namespace Mallow {

// Starts the ad and analytics SDKs when its scene object wakes, and passes later ad requests on to
// the MediationAdManager beside it. The two starts are independent: if that component is absent,
// an error is logged and analytics is still tried.
void AdManager::Awake() {
  engine::SceneManager& scenes = runtime()->scenes();
  scenes.DontDestroyOnLoad(sceneObject());
  mediation_ = sceneObject()->GetBehaviour<MediationAdManager>();
  if (mediation_) {
    mediation_->Init(MediationAndroidAppKey, MediationIOSAppKey);
  } else {
    engine::log::Error("AdManager on '" + sceneObject()->name() +
                       "': no MediationAdManager on the same object; the ad SDK does not start");
  }

  // Initialize takes no arguments, so the settings object has to be in a loaded scene by now;
  // without one the service is not even looked up.
  if (!engine::sdk::Analytics::FindSettings(scenes)) {
    engine::log::Error(std::string("analytics SDK: no \"") + engine::sdk::AnalyticsSettings::kObjectName +
                       "\" object in the loaded scenes; create it with the menu entry \"" + kAnalyticsMenuEntry +
                       "\". Analytics does not start");
    return;
  }
  engine::Runtime* run = runtime();
  engine::sdk::Analytics* analytics = run ? run->GetService<engine::sdk::Analytics>() : nullptr;
  if (!analytics) {
    engine::log::Error("analytics SDK: cannot start, no SDK is installed in this run");
    return;
  }
  engine::log::Info("analytics SDK: starting");
  analytics->Initialize();
}

void AdManager::TryShowRewardedVideo() {
  // Until Awake has found the component, a request is dropped without a log line.
  if (mediation_) mediation_->TryShowRewardedVideo();
}

void AdManager::TryShowInterstitial() {
  if (mediation_) mediation_->TryShowInterstitial();
}

}  // namespace Mallow
