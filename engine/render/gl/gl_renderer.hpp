// The OpenGL ES 3.0 renderer: each enabled camera's view of the live mesh renderers, then the
// UI canvases (the fade overlay among them) on top.
//
// Use: make a GLES 3 context current (an SDL window, or a hidden one under SDL's offscreen
// driver), call Init once, then Render each frame into the framebuffer bound at that moment,
// and ReadPixelsRGBA for a screenshot before swapping. The scene is drawn multisampled into a
// framebuffer of the renderer's own, in the target's colour format, and resolved straight into
// the target by one blit; only where the driver refuses that resolve (GLES 3 asks for identical
// formats) does it go through a single-sampled copy of its own first. The UI is drawn straight
// into the target. Destroy the renderer while its context is still current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Runtime;
class ScenePass;
class UiPass;

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;           // scene draws (one per run of instances)
  std::int64_t instances = 0;  // mesh renderers drawn
  std::int64_t triangles = 0;
  int uiDrawCalls = 0;
  std::int64_t uiQuads = 0;
};

struct GlRendererOptions {
  int msaaSamples = 4;  // 0 or 1 draws the scene without multisampling
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class GlRenderer {
 public:
  explicit GlRenderer(GlRendererOptions options = {});
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Needs a current OpenGL ES 3.0 (or later) context. False with `error` set when the context
  // is missing or too old, or a shader does not build. Missing or damaged fonts are logged, not
  // fatal: the other face draws in place of one that failed, and with neither no label is drawn.
  bool Init(std::string* error);
  bool initialized() const { return initialized_; }

  // Draws a frame of `widthPx` x `heightPx` pixels into the bound framebuffer. `runtime` is the
  // run being drawn: its live cameras, renderers, lights and canvases.
  void Render(Runtime& runtime, int widthPx, int heightPx);

  // The pixels of the last rendered frame, RGBA, top row first (as image files store them).
  std::vector<std::uint8_t> ReadPixelsRGBA(int widthPx, int heightPx);

  const RenderStats& lastFrameStats() const { return stats_; }
  int meshUploads() const;  // GPU mesh uploads since Init
  int msaaSamples() const { return samples_; }  // in use (0: none)
  // Whether the scene reaches the target in one blit (false: resolved, then copied).
  bool resolvesIntoTarget() const { return msFbo_ != 0 && resolveFbo_ == 0; }

 private:
  bool EnsureTargets(int w, int h);
  void FreeTargets();

  GlRendererOptions options_;
  std::unique_ptr<ScenePass> scene_;
  std::unique_ptr<UiPass> ui_;
  bool initialized_ = false;
  RenderStats stats_;
  std::vector<Camera*> cameras_;  // this frame's, in depth order
  std::int64_t frame_ = 0;
  unsigned target_ = 0;  // the framebuffer drawn into
  // Scene targets: multisampled colour and depth; and, only when the driver cannot resolve them
  // into the target, the single-sampled colour they resolve to before the copy.
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  unsigned resolveFbo_ = 0, resolveColor_ = 0;
  int targetW_ = 0, targetH_ = 0;
  int samples_ = 0;
};

}  // namespace engine
