// Gives the camera on its scene object the depth textures an authored setting asks for: when the
// object is created and whenever the setting is edited in the authoring tool.
#pragma once

#include "engine/render/camera.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace Mallow {

class CameraDepthTextureMode : public engine::Behaviour<CameraDepthTextureMode> {
 public:
  engine::DepthTextureMode depthTextureMode = engine::DepthTextureMode::None;  // authored flags

  void Awake() override { SetCameraDepthTextureMode(); }
  // The authoring tool calls this after an edit of the settings.
  void OnValidate() { SetCameraDepthTextureMode(); }

 private:
  void SetCameraDepthTextureMode();
};

}  // namespace Mallow
