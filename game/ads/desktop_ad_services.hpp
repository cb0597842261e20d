// The SDKs of a desktop run: the local ad-mediation and analytics stand-ins, registered as the
// runtime's services for as long as this lives (make it after the player, so it goes first).
#pragma once

#include <memory>

#include "engine/sdk/analytics.hpp"
#include "engine/sdk/local_ad_mediation.hpp"

namespace engine {
class FrameLoop;
class Runtime;
}  // namespace engine

namespace Mallow {

class DesktopAdServices {
 public:
  DesktopAdServices(engine::Runtime& runtime, engine::FrameLoop& loop,
                    engine::sdk::LocalAdMediation::Settings adSettings = {});

  engine::sdk::LocalAdMediation& ads() { return ads_; }
  engine::sdk::LocalAnalytics& analytics() { return analytics_; }

 private:
  engine::sdk::LocalAdMediation ads_;
  engine::sdk::LocalAnalytics analytics_;
};

}  // namespace Mallow
