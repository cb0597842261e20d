// GlRenderer: context checks, scene targets and the order of a frame.
#include "engine/render/gl/gl_renderer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl.hpp"
#include "engine/render/gl/scene_pass.hpp"
#include "engine/render/gl/ui_pass.hpp"

namespace engine {

GlRenderer::GlRenderer(GlRendererOptions options) : options_(std::move(options)) {}

// After a failed or skipped Init no GL call is made here. Otherwise the context has to be current
// still.
GlRenderer::~GlRenderer() {
  if (initialized_) FreeTargets();
}

bool GlRenderer::Init(std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString returns null when no context is current, which makes it the first thing to test.
  if (!version) {
    *error = "renderer: no current OpenGL ES context";
    return false;
  }
  int major = 0, minor = 0;
  // The literal prefix also turns away desktop OpenGL, whose version string starts with the
  // number. "OpenGL ES 3.2 ..." gives 3 and 2.
  if (std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2 || major < 3) {
    *error = std::string("renderer: needs OpenGL ES 3.0 or later, the context is '") + version + "'";
    return false;
  }
  scene_ = std::make_unique<ScenePass>();
  ui_ = std::make_unique<UiPass>();
  // The UI pass is not initialised when the scene pass fails. Both are dropped on either failure,
  // so no half-built renderer remains.
  if (!scene_->Init(error) || !ui_->Init(error)) {
    scene_.reset();
    ui_.reset();
    return false;
  }
  std::string fontError;
  // A missing font does not fail Init: the scene can be drawn without labels, so it is only
  // logged.
  if (!ui_->fonts().Load(options_.regularFont, options_.boldFont, &fontError))
    log::Error("renderer: " + fontError +
               (ui_->fonts().loaded() ? "; the other face draws in its place" : "; labels will not be drawn"));
  // GL errors stay pending until read, so this one test covers the whole setup above, at the price
  // of not telling which call raised it.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", e);
    *error = std::string("renderer: OpenGL error ") + code + " while setting up";
    scene_.reset();
    ui_.reset();
    return false;
  }
  initialized_ = true;
  return true;
}

int GlRenderer::meshUploads() const { return scene_ ? scene_->meshes().uploads() : 0; }

// Zeroing the names makes a second call harmless, and a zero msFbo_ is what makes EnsureTargets
// build again.
void GlRenderer::FreeTargets() {
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (msColor_) glDeleteRenderbuffers(1, &msColor_);
  if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
  if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
  msFbo_ = resolveFbo_ = msColor_ = msDepth_ = resolveColor_ = 0;
  targetW_ = targetH_ = 0;
}

// Returns true when msFbo_ is ready for a w x h scene, rebuilding it when the size changes. On
// failure everything is freed and the caller draws into target_ itself; as msFbo_ is then zero,
// the next frame tries again.
bool GlRenderer::EnsureTargets(int w, int h) {
  if (msFbo_ && w == targetW_ && h == targetH_) return true;
  FreeTargets();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::clamp(options_.msaaSamples, 0, int(maxSamples));
  // One sample gains nothing over none, so it takes the single-sampled path, which needs no trial
  // resolve.
  if (samples_ == 1) samples_ = 0;
  // The target's colour format, so that the samples can be resolved straight into it.
  GLint alphaBits = 0;
  // The default framebuffer names its colour buffer GL_BACK, while a framebuffer object uses its
  // attachment point, hence the choice in the query below.
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, target_ ? GL_COLOR_ATTACHMENT0 : GL_BACK,
                                        GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  const GLenum colorFormat = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
  // Drains pending errors, so that one left by the query is not mistaken for a failed trial blit
  // further down.
  while (glGetError() != GL_NO_ERROR) {
  }
  // Colour and depth share this helper because a framebuffer is complete only when its attachments
  // have the same sample count.
  auto storage = [&](GLenum format) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, format, w, h);
    return rb;
  };
  msColor_ = storage(colorFormat);
  msDepth_ = storage(GL_DEPTH_COMPONENT24);
  glGenFramebuffers(1, &msFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // One trial resolve into the target (overwritten by this frame's): the driver says whether the
  // formats match closely enough. A single-sampled scene is always copied in one blit.
  bool direct = samples_ == 0;
  if (ok && !direct) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    direct = glGetError() == GL_NO_ERROR;
  }
  if (ok && !direct) {
    // A non-zero resolveFbo_ is also the signal for Render to resolve in two steps.
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  if (!ok) {
    log::Warning("renderer: no framebuffer of its own (" + std::to_string(samples_) +
                 " samples); drawing straight into the target");
    FreeTargets();
    samples_ = 0;
    return false;
  }
  targetW_ = w;
  targetH_ = h;
  return true;
}

// A frame runs in a fixed order: find the target, draw the cameras into the renderer's own buffer,
// resolve that into the target, then draw the UI on top.
void GlRenderer::Render(Runtime& runtime, int w, int h) {
  if (!initialized_ || w <= 0 || h <= 0) return;
  stats_ = RenderStats{};
  ++frame_;
  // The target is whatever framebuffer the caller has bound. It is read before EnsureTargets
  // changes the binding, and kept for ReadPixelsRGBA.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  target_ = unsigned(bound);

  const bool own = EnsureTargets(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, own ? msFbo_ : target_);
  glViewport(0, 0, w, h);
  // glClear obeys the scissor box and the write masks, so state left by earlier drawing could
  // otherwise keep parts of the last frame.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const std::vector<Camera*>& cameras = Camera::allCameras(runtime);
  // Sorted in a copy, which leaves the runtime's own list in its order.
  cameras_.assign(cameras.begin(), cameras.end());
  // Lower depths draw first and higher ones over them. The sort is stable, so cameras of equal
  // depth keep their list order: depths 1, 0, 1 draw as the second, the first, the third.
  std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (const Camera* c : cameras_) {
    scene_->Draw(runtime, *c, w, h, frame_, stats_);
    stats_.cameras += 1;
  }

  if (own) {
    // Resolve the samples into the target; where the driver would not, resolve into our own
    // single-sampled copy and copy that (a blit between different formats).
    const GLuint from = resolveFbo_ ? resolveFbo_ : msFbo_;
    if (resolveFbo_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // The UI comes after the resolve, which covers the whole target and would overwrite it. It is
  // also drawn directly when the scene had no buffer of its own.
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glViewport(0, 0, w, h);
  ui_->Draw(runtime, stats_);

  // Runs when the frame counter is a multiple of 60, which spares the other frames the work.
  if (frame_ % 60 == 0) scene_->meshes().Evict(frame_, 120);
}

// Reads the framebuffer the last Render drew to, so call it after Render and while that
// framebuffer still exists. Bad sizes, or a renderer not initialised, give an empty vector.
std::vector<std::uint8_t> GlRenderer::ReadPixelsRGBA(int w, int h) {
  std::vector<std::uint8_t> pixels;
  if (!initialized_ || w <= 0 || h <= 0) return pixels;
  pixels.resize(std::size_t(w) * std::size_t(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  // GL's rows run bottom to top; image files run top to bottom.
  const std::size_t row = std::size_t(w) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps rows in pairs from the outside in: with h = 5, rows 0 and 4, then 1 and 3, while the
  // middle row stays put.
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = pixels.data() + std::size_t(y) * row;
    std::uint8_t* b = pixels.data() + std::size_t(h - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return pixels;
}

}  // namespace engine
