// Analytics settings lookup and the local analytics stand-in.
#include "engine/sdk/analytics.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/sdk/masked_key.hpp"

namespace engine::sdk {

// Looks up the Analytics service registered with the current runtime and supplies a local one that
// registers itself on construction. Initialize takes its game key from an AnalyticsSettings
// behaviour, so a scene holding one must be loaded first.
AnalyticsSettings* AnalyticsSettings::CreateObject(Scene& scene) {
  return scene.CreateObject(kObjectName)->AddBehaviour<AnalyticsSettings>();
}

Analytics* Analytics::Current() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->GetService<Analytics>() : nullptr;
}

AnalyticsSettings* Analytics::FindSettings(const SceneManager& scenes) {
  return scenes.FindBehaviour<AnalyticsSettings>();
}

LocalAnalytics::LocalAnalytics(Runtime& runtime) : runtime_(&runtime) { runtime_->SetService<Analytics>(this); }

LocalAnalytics::~LocalAnalytics() {
  // Withdraws only its own registration; a service installed later in its place stays.
  if (runtime_->GetService<Analytics>() == this) runtime_->SetService<Analytics>(nullptr);
}

bool LocalAnalytics::Initialize() {
  log::Info("analytics (local): Initialize");
  if (initialized_) {
    log::Warning("analytics (local): Initialize again; already started with game key " + MaskedKey(gameKey_));
    return true;
  }
  // A failed search leaves initialized_ false, so a later call can still succeed once a scene with
  // settings is loaded.
  const AnalyticsSettings* settings = FindSettings(runtime_->scenes());
  if (!settings) {
    log::Error("analytics (local): no AnalyticsSettings object in the loaded scenes; the SDK does not start");
    return false;
  }
  initialized_ = true;
  gameKey_ = settings->gameKey;
  if (settings->infoLog)
    log::Info("analytics (local): started for game key " + MaskedKey(gameKey_) + ", build '" + settings->buildVersion + "'");
  return true;
}

}  // namespace engine::sdk
