// The screen a run draws to: size in pixels, the safe area, the platform. Each runtime holds one
// (Runtime::screen(), SceneBehaviour::screen()); the drivers set it at start and on resize,
// tests set it too. A leaf of the core module, below both of its readers:
// the camera (its aspect and viewport) and the UI (canvas scaling, the safe area).
#pragma once

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };

// A rectangle: x, y of its lower-left corner, then its size (pixels on the screen).
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  float centerX() const { return x + width * 0.5f; }
  float centerY() const { return y + height * 0.5f; }
  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const Rect&) const = default;
};

class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  // The display's own size (the window may be smaller on a desktop).
  int nativeWidth() const { return nativeWidth_; }
  int nativeHeight() const { return nativeHeight_; }
  // The part of the screen free of notches and rounded corners, in pixels.
  const Rect& safeArea() const { return safeArea_; }
  RuntimePlatform platform() const { return platform_; }
  bool isMobilePlatform() const {
    return platform_ == RuntimePlatform::Android || platform_ == RuntimePlatform::IPhonePlayer;
  }

  // Sets the drawable size; the safe area follows as the whole screen unless one was set.
  void SetSize(int widthPx, int heightPx) {
    width_ = widthPx > 0 ? widthPx : 1;
    height_ = heightPx > 0 ? heightPx : 1;
    if (!customSafeArea_) safeArea_ = Rect{0.0f, 0.0f, float(width_), float(height_)};
  }
  void SetNativeSize(int widthPx, int heightPx) {
    nativeWidth_ = widthPx;
    nativeHeight_ = heightPx;
  }
  void SetSafeArea(const Rect& area) {
    safeArea_ = area;
    customSafeArea_ = true;
  }
  // Back to the whole screen as the safe area.
  void ClearSafeArea() {
    customSafeArea_ = false;
    safeArea_ = Rect{0.0f, 0.0f, float(width_), float(height_)};
  }
  void SetPlatform(RuntimePlatform p) { platform_ = p; }

 private:
  // Defaults of a 9:16 phone at half the reference resolution, desktop platform.
  int width_ = 540;
  int height_ = 960;
  int nativeWidth_ = 540;
  int nativeHeight_ = 960;
  bool customSafeArea_ = false;
  Rect safeArea_{0.0f, 0.0f, 540.0f, 960.0f};
  RuntimePlatform platform_ = RuntimePlatform::LinuxPlayer;
};

}  // namespace engine
