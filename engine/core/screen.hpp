// The screen the game draws to: size in pixels, the safe area, the platform. The drivers set it
// at start and on resize; tests set it too. A leaf of the core module, below both of its readers:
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
  static int width() { return width_; }
  static int height() { return height_; }
  // The display's own size (the window may be smaller on a desktop).
  static int nativeWidth() { return nativeWidth_; }
  static int nativeHeight() { return nativeHeight_; }
  // The part of the screen free of notches and rounded corners, in pixels.
  static const Rect& safeArea() { return safeArea_; }
  static RuntimePlatform platform() { return platform_; }
  static bool isMobilePlatform() {
    return platform_ == RuntimePlatform::Android || platform_ == RuntimePlatform::IPhonePlayer;
  }

  // Sets the drawable size; the safe area follows as the whole screen unless one was set.
  static void SetSize(int widthPx, int heightPx) {
    const bool fullSafe = !customSafeArea_;
    width_ = widthPx > 0 ? widthPx : 1;
    height_ = heightPx > 0 ? heightPx : 1;
    if (fullSafe) safeArea_ = Rect{0.0f, 0.0f, float(width_), float(height_)};
  }
  static void SetNativeSize(int widthPx, int heightPx) {
    nativeWidth_ = widthPx;
    nativeHeight_ = heightPx;
  }
  static void SetSafeArea(const Rect& area) {
    safeArea_ = area;
    customSafeArea_ = true;
  }
  // Back to the whole screen as the safe area.
  static void ClearSafeArea() {
    customSafeArea_ = false;
    safeArea_ = Rect{0.0f, 0.0f, float(width_), float(height_)};
  }
  static void SetPlatform(RuntimePlatform p) { platform_ = p; }

  // Defaults of a 9:16 phone at half the reference resolution, desktop platform.
  static void Reset() {
    width_ = 540;
    height_ = 960;
    nativeWidth_ = 540;
    nativeHeight_ = 960;
    customSafeArea_ = false;
    safeArea_ = Rect{0.0f, 0.0f, 540.0f, 960.0f};
    platform_ = RuntimePlatform::LinuxPlayer;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline int nativeWidth_ = 540;
  static inline int nativeHeight_ = 960;
  static inline bool customSafeArea_ = false;
  static inline Rect safeArea_{0.0f, 0.0f, 540.0f, 960.0f};
  static inline RuntimePlatform platform_ = RuntimePlatform::LinuxPlayer;
};

}  // namespace engine
