// Camera: projection and the conversions between world points, screen pixels and rays.
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// Keeps the enabled cameras in a list held by the runtime, and derives matrices from the transform
// and lens fields on every call, caching nothing. Both conversions between world and screen start
// from PixelRect, so they agree on viewport and aspect. ScreenPointToRay builds on
// ScreenToWorldPoint, and the overloads without a size pass on the current screen's.
Camera::Camera(const Camera& other) = default;
Camera::~Camera() = default;

void Camera::OnEnable() {
  if (Runtime* rt = runtime()) rt->State<LiveList<Camera>>().Add(this, live_);
}
void Camera::OnDisable() { live_.Leave(); }

const std::vector<Camera*>& Camera::allCameras(Runtime& runtime) { return runtime.State<LiveList<Camera>>().items(); }

Camera* Camera::main(Runtime& runtime) {
  const auto& list = allCameras(runtime);
  for (Camera* c : list)
    if (c->sceneObject() && c->sceneObject()->tag == "MainCamera") return c;
  return list.empty() ? nullptr : list.front();
}

Vec4 Camera::PixelRect(int screenWidth, int screenHeight) const {
  const float w = float(screenWidth), h = float(screenHeight);
  const float x0 = Clamp01(rect.x) * w, y0 = Clamp01(rect.y) * h;
  const float x1 = Clamp01(rect.x + rect.width) * w, y1 = Clamp01(rect.y + rect.height) * h;
  // At least one pixel each way, because the aspect and the pixel conversions divide by these
  // sizes. On a 540-wide screen, x 0.75 with width 0.5 is cut to 405..540, so 135 pixels.
  return Vec4(x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f));
}

float Camera::Aspect(int screenWidth, int screenHeight) const {
  const Vec4 r = PixelRect(screenWidth, screenHeight);
  return r.z / r.w;
}

Mat4 Camera::ViewMatrix() const {
  // The camera's frame without scale; +z forward becomes -z of view space.
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), transform().position()) *
                             glm::mat4_cast(transform().rotation()) *
                             glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
  return glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  const float nearZ = std::max(nearClipPlane, 1e-4f);
  // The far plane must stay beyond the near one: the projection divides by their difference.
  const float farZ = std::max(farClipPlane, nearZ * 1.001f);
  return glm::perspective(fieldOfView * kDeg2Rad, aspect, nearZ, farZ);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const {
  const Vec4 px = PixelRect(screenWidth, screenHeight);
  const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix(px.z / px.w) * view;
  float w = clip.w;
  // A point level with the camera has w = 0; the nudge keeps the division finite.
  if (std::fabs(w) < 1e-7f) w = w < 0.0f ? -1e-7f : 1e-7f;
  const float ndcX = clip.x / w, ndcY = clip.y / w;
  // Behind the camera w is negative, so x and y come out mirrored; the sign of the returned z
  // tells the cases apart.
  return Vec3(px.x + (ndcX * 0.5f + 0.5f) * px.z, px.y + (ndcY * 0.5f + 0.5f) * px.w, -view.z);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen, int screenWidth, int screenHeight) const {
  const Vec4 px = PixelRect(screenWidth, screenHeight);
  const Mat4 proj = ProjectionMatrix(px.z / px.w);
  // Undoes the mapping in WorldToScreenPoint: with a full 540-wide viewport, pixel 405 gives 0.75
  // * 2 - 1 = 0.5.
  const float ndcX = (screen.x - px.x) / px.z * 2.0f - 1.0f;
  const float ndcY = (screen.y - px.y) / px.w * 2.0f - 1.0f;
  // View-space point at depth z: x = ndcX * z / proj[0][0], y = ndcY * z / proj[1][1].
  const Vec3 view(ndcX * screen.z / proj[0][0], ndcY * screen.z / proj[1][1], -screen.z);
  return Vec3(glm::inverse(ViewMatrix()) * Vec4(view, 1.0f));
}

Ray Camera::ScreenPointToRay(const Vec3& screenPx, int screenWidth, int screenHeight) const {
  const float nearZ = std::max(nearClipPlane, 1e-4f);
  // Two points under the same pixel, one unit apart in depth, give the direction. The near limit
  // matches the one in ProjectionMatrix.
  const Vec3 onNear = ScreenToWorldPoint(Vec3(screenPx.x, screenPx.y, nearZ), screenWidth, screenHeight);
  const Vec3 further = ScreenToWorldPoint(Vec3(screenPx.x, screenPx.y, nearZ + 1.0f), screenWidth, screenHeight);
  return Ray{onNear, glm::normalize(further - onNear)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return WorldToScreenPoint(world, screen().width(), screen().height());
}
Vec3 Camera::ScreenToWorldPoint(const Vec3& screenPoint) const {
  return ScreenToWorldPoint(screenPoint, screen().width(), screen().height());
}
Ray Camera::ScreenPointToRay(const Vec3& screenPx) const {
  return ScreenPointToRay(screenPx, screen().width(), screen().height());
}

}  // namespace engine
