// The analytics SDK as the game sees it: a settings object authored into a scene, and start-up.
//
// An implementation registers itself as the runtime's Analytics service; on the desktop that is
// LocalAnalytics, which logs what it would send.
#pragma once

#include <string>

#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Runtime;
class Scene;
class SceneManager;
}  // namespace engine

namespace engine::sdk {

// The analytics settings, on a scene object of their own in a scene.
class AnalyticsSettings : public Behaviour<AnalyticsSettings> {
 public:
  static constexpr const char* kObjectName = "AnalyticsSettings";

  std::string gameKey;       // the game's public identifier at the analytics service
  std::string buildVersion;
  bool infoLog = true;       // the SDK's own information lines in the developer log

  // What the authoring menu entry does: a root object named kObjectName holding the settings.
  static AnalyticsSettings* CreateObject(Scene& scene);
};

class Analytics {
 public:
  virtual ~Analytics() = default;

  // The current runtime's SDK, or null when none is installed.
  static Analytics* Current();
  // The settings among the loaded scenes (active objects only), or null.
  static AnalyticsSettings* FindSettings(const SceneManager& scenes);

  // Starts the SDK with the settings found in the loaded scenes. False, with an error logged,
  // when there are none.
  virtual bool Initialize() = 0;
  virtual bool isInitialized() const = 0;
};

// The local stand-in: starts from the settings and logs every call.
class LocalAnalytics : public Analytics {
 public:
  // Registers itself as `runtime`'s Analytics service (it must not outlive the runtime).
  explicit LocalAnalytics(Runtime& runtime);
  ~LocalAnalytics() override;
  LocalAnalytics(const LocalAnalytics&) = delete;
  LocalAnalytics& operator=(const LocalAnalytics&) = delete;

  // A second Initialize logs a warning and changes nothing.
  bool Initialize() override;
  bool isInitialized() const override { return initialized_; }
  const std::string& gameKey() const { return gameKey_; }

 private:
  Runtime* runtime_;
  bool initialized_ = false;
  std::string gameKey_;
};

}  // namespace engine::sdk
