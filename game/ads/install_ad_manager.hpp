// Puts the game's ad manager into the scene loaded once at launch: the analytics settings object
// (when the settings name a game key) and the "AdManager" object with its MediationAdManager
// and AdManager. In a loaded scene the SDKs start at once; in a scene being built, when it loads.
#pragma once

#include "game/ads/ad_settings.hpp"

namespace engine {
class Scene;
}

namespace Mallow {

class AdManager;

inline constexpr const char* kAdManagerObjectName = "AdManager";

AdManager* InstallAdManager(engine::Scene& startupScene, const AdSettings& settings);

}  // namespace Mallow
