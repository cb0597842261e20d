// DesktopAdServices: the stand-ins, installed on the frame loop.
#include "game/ads/desktop_ad_services.hpp"

namespace Mallow {

DesktopAdServices::DesktopAdServices(engine::Runtime& runtime, engine::FrameLoop& loop,
                                     engine::sdk::LocalAdMediation::Settings adSettings)
    : ads_(runtime, adSettings), analytics_(runtime) {
  ads_.Install(loop);
}

}  // namespace Mallow
