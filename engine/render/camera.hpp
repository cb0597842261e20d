// A perspective camera behaviour: projection, viewport, clear colour, world <-> screen
// conversions, and each run's list of enabled cameras (Camera::main(runtime)). No GL here: the backend reads
// these values to draw.
//
// The camera looks along its transform's forward (+z of its local frame), y up. Screen points
// are pixels with the origin at the lower left; the functions without a size use
// engine::Screen's size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/ray.hpp"
#include "engine/scene/live_list.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

// Textures the camera asks the renderer to produce besides colour (bit flags).
enum class DepthTextureMode : std::uint32_t { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
  return DepthTextureMode(std::uint32_t(a) | std::uint32_t(b));
}
constexpr DepthTextureMode operator&(DepthTextureMode a, DepthTextureMode b) {
  return DepthTextureMode(std::uint32_t(a) & std::uint32_t(b));
}
constexpr DepthTextureMode& operator|=(DepthTextureMode& a, DepthTextureMode b) { return a = a | b; }
constexpr bool HasFlag(DepthTextureMode set, DepthTextureMode flag) {
  return (std::uint32_t(set) & std::uint32_t(flag)) != 0;
}

// A rectangle in normalised viewport units (0..1 of the screen), origin at the lower left.
struct ViewportRect {
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
};

class Camera : public Behaviour<Camera> {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  ViewportRect rect;
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  bool clearColor = true;  // false: draw over what is there (only the depth is cleared)
  float depth = 0.0f;      // cameras draw in increasing depth order
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // layers (bit per scene object layer) it draws
  DepthTextureMode depthTextureMode = DepthTextureMode::None;

  Camera() = default;
  Camera(const Camera& other);
  ~Camera() override;

  // The first enabled camera of `runtime` tagged "MainCamera", else its first enabled camera,
  // else null.
  static Camera* main(Runtime& runtime);
  // Every enabled camera of `runtime`, in the order they were enabled.
  static const std::vector<Camera*>& allCameras(Runtime& runtime);

  // The viewport in pixels of a screen of the given size: x, y, width, height.
  Vec4 PixelRect(int screenWidth, int screenHeight) const;
  float Aspect(int screenWidth, int screenHeight) const;

  // World -> camera (GL convention: the camera looks down -z of view space).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;

  // A world point -> pixels (x, y) and z = its distance in front of the camera along forward
  // (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // Pixels (x, y) and z = distance in front of the camera -> the world point there.
  Vec3 ScreenToWorldPoint(const Vec3& screen, int screenWidth, int screenHeight) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // The ray from the near plane through a pixel (its z is ignored).
  Ray ScreenPointToRay(const Vec3& screenPx, int screenWidth, int screenHeight) const;
  Ray ScreenPointToRay(const Vec3& screenPx) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  LiveList<Camera>::Link live_;
};

}  // namespace engine
