// CameraDepthTextureMode: the flags onto the camera.
#include "game/tools/camera_depth_texture_mode.hpp"

#include "engine/scene/scene_object.hpp"

namespace Mallow {

void CameraDepthTextureMode::SetCameraDepthTextureMode() {
  if (engine::Camera* camera = sceneObject()->GetBehaviour<engine::Camera>()) camera->depthTextureMode = depthTextureMode;
}

}  // namespace Mallow
