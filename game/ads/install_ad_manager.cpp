// InstallAdManager: the ad and analytics objects of the start-up scene.
#include "game/ads/install_ad_manager.hpp"

#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/sdk/analytics.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/mediation_ad_manager.hpp"

namespace Mallow {

AdManager* InstallAdManager(engine::Scene& startupScene, const AdSettings& settings) {
  // The settings come first: the bring-up looks for them among the active objects.
  if (!settings.analyticsGameKey.empty()) {
    engine::sdk::AnalyticsSettings* analytics = engine::sdk::AnalyticsSettings::CreateObject(startupScene);
    analytics->gameKey = settings.analyticsGameKey;
    analytics->buildVersion = settings.analyticsBuildVersion;
  }
  // Made inactive and filled in, then activated: the bring-up runs with the keys in place.
  engine::SceneObject* object = startupScene.CreateObject(kAdManagerObjectName, /*active=*/false);
  object->AddBehaviour<MediationAdManager>();
  auto* manager = object->AddBehaviour<AdManager>();
  manager->MediationAndroidAppKey = settings.mediationAndroidAppKey;
  manager->MediationIOSAppKey = settings.mediationIOSAppKey;
  object->SetActive(true);
  return manager;
}

}  // namespace Mallow
